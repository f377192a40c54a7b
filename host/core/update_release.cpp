/*
 * Checks a signature's trusted comment against the release the manifest offers. The comment is
 * split on spaces and must hold exactly the product name, a version and a platform. These are
 * compared in turn with the offered version, the given platform and the running version. The first
 * mismatch becomes the error message.
 */
#include "update_release.hpp"

#include <fmt/format.h>
#include <optional>
#include <vector>

#include "text_clip.hpp"

namespace quillet {

namespace {

// Splits on single spaces and keeps empty words: "a  b" gives "a", "" and "b", and "" gives one
// empty word. Extra spaces in a comment therefore change the count or leave an empty part that
// fails the checks.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = std::min(text.find(' ', at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace

Status check_signed_release(std::string_view trusted_comment, const Version& offered, std::string_view platform, const Version& running) {
    auto parts = words(trusted_comment);
    std::optional<Version> named;
    if (parts.size() == 3 && parts[0] == kReleaseProduct) {
        if (auto parsed = parse_version(parts[1])) named = parsed.value();
    }
    if (!named)
        return Error{fmt::format("its signed comment {} does not name a release (\"{} <version> <platform>\")",
                                 quote_clipped(trusted_comment), kReleaseProduct)};
    const Version& version = *named;
    if (compare_versions(version, offered) != 0)
        return Error{
            fmt::format("it is signed as version {}, not as the {} the manifest offers", version_text(version), version_text(offered))};
    if (parts[2] != platform) return Error{fmt::format("it is signed for {}, not for {}", quote_clipped(parts[2]), platform)};
    // Equal versions are refused as well, so a signed copy of the running release is never offered
    // as an update.
    if (compare_versions(version, running) <= 0)
        return Error{fmt::format("it is signed as version {}, which is not newer than the running {}", version_text(version),
                                 version_text(running))};
    return ok_status();
}

}  // namespace quillet
