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

}  // namespace quillet
