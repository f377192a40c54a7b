#pragma once
// What the signature of a release vouches for. Its trusted comment (signed
// with the key, unlike the manifest) names the product, the version and the
// platform: "quillet 2.11.0 linux-x86_64". A build signed for one release
// cannot then be offered as another: not an old build under a new number,
// nor any other signed file.

#include <string>
#include <string_view>

#include "common/result.hpp"
#include "update_version.hpp"

namespace quillet {

inline constexpr std::string_view kReleaseProduct = "quillet";

// Fails, saying why, unless `trusted_comment` names this product, the
// `offered` version and `platform`, and that version is newer than `running`.
Status check_signed_release(std::string_view trusted_comment, const Version& offered, std::string_view platform, const Version& running);

}  // namespace quillet
