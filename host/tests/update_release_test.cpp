// The rule binding a release to its signature: the signed comment names the
// product, the version offered and the platform, and that version is newer
// than the running one.

#include <gtest/gtest.h>

#include "core/update_release.hpp"

namespace quillet {
namespace {

// Parses a version text the cases already know to be valid; value() is taken without a check.
Version v(const char* text) { return parse_version(text).value(); }

TEST(SignedRelease, TheCommentMustNameThisProductVersionAndPlatform) {
    struct Case {
        const char* comment;
        const char* offered;
        const char* running;
        const char* error;  // empty: accepted
    };
    // The comment must be exactly three fields separated by single spaces: the lower-case product
    // name, a version (a leading "v" is allowed) and the platform. A capital letter, a trailing
    // space, a missing field or a word in place of the version fails the whole match.
    const Case cases[] = {
        {"quillet 2.11.0 linux-x86_64", "2.11.0", "2.10.1", ""},
        {"quillet v2.11.0 linux-x86_64", "2.11.0", "2.10.1", ""},
        {"quillet 3.0.0-rc.1 linux-x86_64", "3.0.0-rc.1", "2.10.1", ""},
        {"quillet 2.9.0 linux-x86_64", "99.0.0", "2.10.1", "it is signed as version 2.9.0, not as the 99.0.0 the manifest offers"},
        {"quillet 3.0.0-rc.1 linux-x86_64", "3.0.0", "2.10.1", "it is signed as version 3.0.0-rc.1, not as the 3.0.0 the manifest offers"},
        {"quillet 2.11.0 windows-x86_64", "2.11.0", "2.10.1", "it is signed for \"windows-x86_64\", not for linux-x86_64"},
        {"quillet 2.10.1 linux-x86_64", "2.10.1", "2.10.1", "it is signed as version 2.10.1, which is not newer than the running 2.10.1"},
        {"quillet 2.9.0 linux-x86_64", "2.9.0", "2.10.1", "it is signed as version 2.9.0, which is not newer than the running 2.10.1"},
        {"timestamp:1765000000 file:quillet hashed", "2.11.0", "2.10.1",
         "its signed comment \"timestamp:1765000000 file:quillet hashed\" does not name a release (\"quillet <version> <platform>\")"},
        {"Quillet 2.11.0 linux-x86_64", "2.11.0", "2.10.1",
         "its signed comment \"Quillet 2.11.0 linux-x86_64\" does not name a release (\"quillet <version> <platform>\")"},
        {"quillet 2.11.0 linux-x86_64 ", "2.11.0", "2.10.1",
         "its signed comment \"quillet 2.11.0 linux-x86_64 \" does not name a release (\"quillet <version> <platform>\")"},
        {"quillet 2.11.0", "2.11.0", "2.10.1",
         "its signed comment \"quillet 2.11.0\" does not name a release (\"quillet <version> <platform>\")"},
        {"quillet next linux-x86_64", "2.11.0", "2.10.1",
         "its signed comment \"quillet next linux-x86_64\" does not name a release (\"quillet <version> <platform>\")"},
    };
    // A version other than the offered one is reported before the age check: 2.9.0 offered as
    // 99.0.0 gets the mismatch message, although it is also older than 2.10.1. A pre-release
    // differs from its release, and an equal version is not newer.
    for (const auto& c : cases) {
        // The platform and the running version are the same for every case. Success maps to an
        // empty string, so one comparison covers both outcomes.
        auto result = check_signed_release(c.comment, v(c.offered), "linux-x86_64", v(c.running));
        EXPECT_EQ(result.ok() ? std::string() : result.error(), c.error) << c.comment;
    }
}

}  // namespace
}  // namespace quillet
