// Release version numbers and their order.

#include <gtest/gtest.h>

#include "core/update_version.hpp"

namespace quillet {
namespace {

TEST(UpdateVersion, ReadsReleasesAndPreReleases) {
    struct Case {
        std::string text, normalised;
    };
    // Normalising drops a leading "v" and any build metadata after "+", keeps the pre-release, and
    // accepts the largest unsigned 64-bit number as a component.
    const Case cases[] = {
        {"2.10.1", "2.10.1"},
        {"v2.11.0", "2.11.0"},
        {"0.0.0", "0.0.0"},
        {"3.0.0-rc.1", "3.0.0-rc.1"},
        {"3.0.0-alpha-2", "3.0.0-alpha-2"},
        {"1.2.3+build.7", "1.2.3"},
        {"1.2.3-beta+exp.sha.5114f85", "1.2.3-beta"},
        {"18446744073709551615.0.0", "18446744073709551615.0.0"},
    };
    for (const auto& c : cases) {
        auto v = parse_version(c.text);
        ASSERT_TRUE(v.ok()) << c.text << ": " << v.error();
        EXPECT_EQ(version_text(v.value()), c.normalised);
    }
}

TEST(UpdateVersion, RefusesTextsThatAreNotVersions) {
    // Refused: fewer or more than three numbers, non-digits, leading zeros in a number or a
    // numeric pre-release part, and a leading or trailing space. Also refused: an empty
    // pre-release, build part or dot-separated piece, '_', a capital "V", a component one past the
    // 64-bit maximum, and a full-width digit.
    for (const char* text : {"",       "v",          "2",          "2.10",        "2.10.1.4",
                             "2.x.1",  "02.1.0",     "2.01.0",     "2.1.00",      "-1.0.0",
                             " 2.1.0", "2.1.0 ",     "2.1.0-",     "2.1.0-rc..1", "2.1.0-rc.01",
                             "2.1.0+", "2.1.0+a..b", "2.1.0-rc_1", "V2.1.0",      "18446744073709551616.0.0",
                             "２.1.0"}) {
        auto v = parse_version(text);
        ASSERT_FALSE(v.ok()) << '"' << text << '"';
        EXPECT_EQ(v.error(), "\"" + std::string(text) + "\" is not a version number");
    }
}

// Numbers compare as numbers (1.10.0 after 1.2.0), a pre-release comes before its release, and
// numeric pieces compare as numbers (beta.2 before beta.11). A numeric piece comes before a word
// (alpha.1 before alpha.beta), and a shorter pre-release comes before one it begins (alpha before
// alpha.1).
TEST(UpdateVersion, OrdersByNumbersThenPreRelease) {
    // Each entry comes strictly before the next one.
    const char* ascending[] = {
        "0.9.99", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
        "1.0.0",  "1.0.1",       "1.2.0",         "1.10.0",           "2.10.1",     "2.11.0",       "10.0.0"};
    // Every pair is compared both ways and each entry with itself, so the result must be exactly
    // -1, 0 or 1 and must flip sign when the arguments are swapped.
    const size_t n = std::size(ascending);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            auto a = parse_version(ascending[i]).value();
            auto b = parse_version(ascending[j]).value();
            int c = compare_versions(a, b);
            int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(c, expected) << ascending[i] << " vs " << ascending[j];
        }
    }
}

TEST(UpdateVersion, BuildMetadataAndThePrefixDoNotChangeTheOrder) {
    // Both the "v" and the "+linux" metadata are ignored, so the comparison gives equality.
    EXPECT_EQ(compare_versions(parse_version("v2.11.0+linux").value(), parse_version("2.11.0").value()), 0);
}

}  // namespace
}  // namespace quillet
