#include "platform/user_folders.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace quillet {

namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    std::optional<std::filesystem::path> out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw)) && raw) out = std::filesystem::path(raw);
    CoTaskMemFree(raw);
    return out;
}

}  // namespace

UserFolders platform_user_folders() { return UserFolders{known_folder(FOLDERID_RoamingAppData), known_folder(FOLDERID_LocalAppData)}; }

}  // namespace quillet
