#pragma once
// The per-user folders where the operating system wants programs to keep files.

#include <filesystem>
#include <optional>

namespace quillet {

// The per-user base folders the platform offers: roaming data (configuration)
// and local data (logs). Either may be unknown.
struct UserFolders {
    std::optional<std::filesystem::path> roaming;
    std::optional<std::filesystem::path> local;
};

// Called once at start-up, from main: this OS's roaming (configuration) and local
// (logs) base folders, each unknown when the system cannot name it.
UserFolders platform_user_folders();

// Called once at start-up, from main: the folder that holds the running
// executable, with symbolic links resolved; nullopt when the system cannot tell.
std::optional<std::filesystem::path> executable_dir();

}  // namespace quillet
