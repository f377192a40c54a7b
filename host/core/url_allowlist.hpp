#pragma once
#include <string_view>

namespace quillet {

// Addresses views may open in the user's browser: the source repository
// host, the Windows app store, the donation page and the product site.
inline constexpr std::string_view kAllowedUrlPrefixes[] = {
    "https://github.com/",
    "https://apps.microsoft.com/",
    "https://ko-fi.com/",
    "https://quillet.app/",
};

// Byte-for-byte, case-sensitive prefix test.
inline bool is_allowed_url(std::string_view url) {
    for (auto prefix : kAllowedUrlPrefixes)
        if (url.substr(0, prefix.size()) == prefix) return true;
    return false;
}

}  // namespace quillet
