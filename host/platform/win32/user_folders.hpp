#pragma once
// The known folders for per-user files, and where the running executable lies.

#include <filesystem>
#include <optional>

#include "platform/user_folders.hpp"

namespace quillet::win32 {

// FOLDERID_RoamingAppData and FOLDERID_LocalAppData.
UserFolders user_folders();

// The folder of the running executable, links and junctions resolved; nothing when the system cannot tell.
std::optional<std::filesystem::path> executable_dir();

}  // namespace quillet::win32
