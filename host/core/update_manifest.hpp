#pragma once
// The release manifest "latest.json" and the rule for the addresses it may
// send the updater to.
//
//   {
//     "version": "2.11.0",
//     "notes": "What changed",                   (optional)
//     "pub_date": "2026-12-01T09:00:00Z",        (optional)
//     "platforms": {
//       "linux-x86_64": { "url": "https://...", "signature": "<the .minisig file, or its Base64>" }
//     }
//   }

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "update_version.hpp"

namespace quillet {

struct UpdatePackage {
    std::string url;
    std::string signature;
};

struct UpdateManifest {
    Version version;
    std::string notes;
    std::string pub_date;
    std::map<std::string, UpdatePackage> platforms;
};

// Reads a manifest. Fails with a message naming what is wrong: not JSON, not
// an object, a missing or mistyped field, a version that does not parse.
Result<UpdateManifest> parse_update_manifest(std::string_view text);

// Where the updater may fetch from: HTTPS on one of `hosts` (exact names,
// any port). Plain HTTP is for tests of the transport only.
struct ReleaseHosts {
    std::vector<std::string> hosts;
    bool allow_plain_http = false;
};

// Fails, saying why, unless `url` is an https:// address (or http:// when
// allowed) on one of the hosts, without user information.
Status check_release_url(std::string_view url, const ReleaseHosts& allowed);

}  // namespace quillet
