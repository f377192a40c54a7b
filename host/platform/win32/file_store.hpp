#pragma once
#include "platform/file_store.hpp"

namespace quillet::win32 {

// Replacement writes a uniquely named temporary file in the target's folder
// and puts it in the target's place with ReplaceFileW (which keeps the
// replaced file's attributes, owner and access rights) or, for a new file,
// MoveFileExW; meanwhile it holds an exclusive LockFileEx lock on
// "<name>.lock" in the folder of the path as given. Errors carry the
// system's text and code ("Access is denied. (os error 5)").
class Win32FileStore : public FileStore {
public:
    FileRead read(const std::filesystem::path& path, size_t max_bytes) override;
    Status replace(const std::filesystem::path& path, std::string_view text) override;
    Status write_export(const std::filesystem::path& path, std::string_view text) override;
};

}  // namespace quillet::win32
