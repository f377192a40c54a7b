#pragma once
// Where a chain of symbolic links ends, for the file stores that write through them.

#include <filesystem>
#include <system_error>

namespace quillet {

inline constexpr int kMaxLinkHops = 40;  // Linux's own limit for a chain of symbolic links

/** Follows symbolic links from `path` to the file they finally name (which may not exist yet). */
inline std::filesystem::path link_target(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    fs::path target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) break;
        fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

}  // namespace quillet
