#pragma once
#include "platform/update_files.hpp"

namespace quillet {

// access(2) for the folder check, open/write/fsync for the new build,
// rename(2) for the switch-over (the folder is synced after it).
class PosixUpdateFiles : public UpdateFiles {
public:
    bool writable_dir(const std::filesystem::path& dir) override;
    Status write_executable(const std::filesystem::path& path, std::string_view bytes) override;
    Status rename_over(const std::filesystem::path& from, const std::filesystem::path& to) override;
    Status remove(const std::filesystem::path& path) override;
};

}  // namespace quillet
