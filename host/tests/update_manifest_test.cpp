// The release manifest and the addresses the updater may follow.

#include <gtest/gtest.h>

#include "core/update_manifest.hpp"

namespace quillet {
namespace {

// An unknown top-level key such as "extra" is ignored, and the "v" before the version is dropped
// when the version is read.
TEST(UpdateManifest, ReadsAFullManifest) {
    auto m = parse_update_manifest(R"({
      "version": "v2.11.0",
      "notes": "Faster ink",
      "pub_date": "2026-12-01T09:00:00Z",
      "platforms": {
        "linux-x86_64": {"url": "https://github.com/quillet-app/quillet/releases/download/v2.11.0/quillet", "signature": "sig"},
        "windows-x86_64": {"url": "https://github.com/quillet-app/quillet/releases/download/v2.11.0/quillet.exe", "signature": "sig2"}
      },
      "extra": true
    })");
    ASSERT_TRUE(m.ok()) << m.error();
    EXPECT_EQ(version_text(m.value().version), "2.11.0");
    EXPECT_EQ(m.value().notes, "Faster ink");
    EXPECT_EQ(m.value().pub_date, "2026-12-01T09:00:00Z");
    // Platforms are keyed by platform name, one entry for each key of "platforms".
    ASSERT_EQ(m.value().platforms.size(), 2u);
    EXPECT_EQ(m.value().platforms.at("linux-x86_64").signature, "sig");
}

TEST(UpdateManifest, NotesAndDateAreOptional) {
    // A null "notes" and an absent "pub_date" both read as empty text, and an empty "platforms"
    // object is accepted.
    auto m = parse_update_manifest(R"({"version": "2.11.0", "notes": null, "platforms": {}})");
    ASSERT_TRUE(m.ok()) << m.error();
    EXPECT_EQ(m.value().notes, "");
    EXPECT_EQ(m.value().pub_date, "");
    EXPECT_TRUE(m.value().platforms.empty());
}

// Parse failures append the JSON library's own exception text after a fixed prefix, so these
// expectations follow that library's wording. Every other fault names the field, and for platform
// entries it also names the platform key.
TEST(UpdateManifest, BadManifestsFailNamingTheFault) {
    struct Case {
        std::string text, error;
    };
    const Case cases[] = {
        {"",
         "the update manifest is not JSON: [json.exception.parse_error.101] parse error at line 1, column 1: "
         "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"<html>Not Found</html>",
         "the update manifest is not JSON: [json.exception.parse_error.101] parse error at line 1, "
         "column 1: syntax error while parsing value - invalid literal; last read: '<'"},
        {R"(["2.11.0"])", "the update manifest is not a JSON object"},
        {R"({"platforms": {}})", "the update manifest lacks \"version\""},
        {R"({"version": 2.11, "platforms": {}})", "the update manifest's \"version\" is not a text"},
        {R"({"version": "2.11", "platforms": {}})", "the update manifest's version: \"2.11\" is not a version number"},
        {R"({"version": "latest", "platforms": {}})", "the update manifest's version: \"latest\" is not a version number"},
        {R"({"version": "2.11.0"})", "the update manifest lacks \"platforms\""},
        {R"({"version": "2.11.0", "platforms": []})", "the update manifest's \"platforms\" is not an object"},
        {R"({"version": "2.11.0", "notes": 5, "platforms": {}})", "the update manifest's \"notes\" is not a text"},
        {R"({"version": "2.11.0", "pub_date": {}, "platforms": {}})", "the update manifest's \"pub_date\" is not a text"},
        {R"({"version": "2.11.0", "platforms": {"linux-x86_64": "https://x"}})",
         "the update manifest's entry for linux-x86_64 is not an object"},
        {R"({"version": "2.11.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
         "the update manifest lacks \"url\" for linux-x86_64"},
        {R"({"version": "2.11.0", "platforms": {"linux-x86_64": {"url": "https://github.com/a"}}})",
         "the update manifest lacks \"signature\" for linux-x86_64"},
        {R"({"version": "2.11.0", "platforms": {"linux-x86_64": {"url": "https://github.com/a", "signature": null}}})",
         "the update manifest's \"signature\" for linux-x86_64 is not a text"},
    };
    // Each case carries a single fault, so the expected message pins down which check reports it.
    for (const auto& c : cases) {
        auto m = parse_update_manifest(c.text);
        ASSERT_FALSE(m.ok()) << c.text;
        EXPECT_EQ(m.error(), c.error) << c.text;
    }
}

TEST(UpdateManifest, FollowsOnlyHttpsAddressesOnTheReleaseHosts) {
    // Hosts are matched whole. The second field is off here, so only HTTPS passes; with it on, as
    // in the last check, an http address on a listed host is followed.
    const ReleaseHosts hosts{{"github.com", "objects.githubusercontent.com"}, false};
    struct Case {
        std::string url, refusal;  // empty refusal: followed
    };
    // Accepted: an upper-case scheme and host, an explicit numeric port with a query, and no path
    // at all. Refused: any scheme but https, a missing scheme, and hosts that only extend or
    // contain a listed name. Also refused: anything before an '@', even text that looks like a
    // listed host, a port that is not a number, and an empty host.
    const Case cases[] = {
        {"https://github.com/quillet-app/quillet/releases/latest/download/latest.json", ""},
        {"HTTPS://GitHub.com/quillet-app/quillet", ""},
        {"https://objects.githubusercontent.com:443/x?sig=1", ""},
        {"https://github.com", ""},
        {"http://github.com/quillet-app/quillet", "only HTTPS addresses are followed"},
        {"ftp://github.com/x", "only HTTPS addresses are followed"},
        {"github.com/x", "only HTTPS addresses are followed"},
        {"https://evil.example/x", "the host is not a release host of Quillet"},
        {"https://github.com.evil.example/x", "the host is not a release host of Quillet"},
        {"https://evilgithub.com/x", "the host is not a release host of Quillet"},
        {"https://github.com@evil.example/x", "the address carries user information"},
        {"https://user:pw@github.com/x", "the address carries user information"},
        {"https://github.com:x/y", "the port is not a number"},
        {"https:///x", "the host is not a release host of Quillet"},
    };
    // An empty refusal marks an address that must pass. Otherwise the whole error, with the
    // address in it, is compared.
    for (const auto& c : cases) {
        auto result = check_release_url(c.url, hosts);
        if (c.refusal.empty()) {
            EXPECT_TRUE(result.ok()) << c.url << ": " << result.error();
        } else {
            ASSERT_FALSE(result.ok()) << c.url;
            EXPECT_EQ(result.error(), "refused the update address " + c.url + ": " + c.refusal);
        }
    }
    // Loopback with a port over plain HTTP passes when the second field is set.
    EXPECT_TRUE(check_release_url("http://127.0.0.1:8080/latest.json", {{"127.0.0.1"}, true}).ok());
}

}  // namespace
}  // namespace quillet
