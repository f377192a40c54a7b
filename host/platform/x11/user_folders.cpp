#include "platform/user_folders.hpp"

#include "core/app_paths.hpp"

#include <cstdlib>

namespace quillet {

UserFolders platform_user_folders() {
    return xdg_user_folders([](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (!v) return std::nullopt;
        return std::string(v);
    });
}

}  // namespace quillet
