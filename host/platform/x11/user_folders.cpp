/*
 * Resolves the user folders from environment variables through xdg_user_folders, and the
 * executable's folder by reading the /proc/self/exe link.
 */
#include "user_folders.hpp"

#include "core/app_paths.hpp"

#include <cstdlib>
#include <system_error>

namespace quillet::x11 {

UserFolders user_folders() {
    return xdg_user_folders([](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    });
}

std::optional<std::filesystem::path> executable_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives nullopt.
    if (ec) return std::nullopt;
    return exe.parent_path();
}

}  // namespace quillet::x11
