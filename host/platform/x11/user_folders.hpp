#pragma once
// Where a freedesktop system wants per-user files, and where the running executable lies.

#include <filesystem>
#include <optional>

#include "platform/user_folders.hpp"

namespace quillet::x11 {

// The XDG configuration (roaming) and data (local) base folders.
UserFolders user_folders();

// The folder of /proc/self/exe; nothing when it cannot be read.
std::optional<std::filesystem::path> executable_dir();

}  // namespace quillet::x11
