#pragma once
#include "platform/file_store.hpp"

namespace quillet {

// Replacement writes a uniquely named temporary file in the target's folder and
// renames it over the target, while holding an flock(2) on "<name>.lock" in
// the folder of the path as given.
class PosixFileStore : public FileStore {
public:
    FileRead read(const std::filesystem::path& path, size_t max_bytes) override;
    Status replace(const std::filesystem::path& path, std::string_view text) override;
    Status write_export(const std::filesystem::path& path, std::string_view text) override;
};

}  // namespace quillet
