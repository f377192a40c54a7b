#pragma once
// The file moves of an update on Windows: the new build is written beside the
// running one and flushed, then moved over it with MoveFileExW
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), which returns only
// once the move is on disk. Errors carry the system's text and code.

#include "platform/update_files.hpp"

namespace quillet::win32 {

class Win32UpdateFiles : public UpdateFiles {
public:
    bool writable_dir(const std::filesystem::path& dir) override;
    Status write_executable(const std::filesystem::path& path, std::string_view bytes) override;
    Status rename_over(const std::filesystem::path& from, const std::filesystem::path& to) override;
    Status remove(const std::filesystem::path& path) override;
};

}  // namespace quillet::win32
