#pragma once
// The file moves of an update: the new build is written beside the running
// one and then renamed over it in one step.

#include <filesystem>
#include <string_view>

#include "common/result.hpp"

namespace quillet {

class UpdateFiles {
public:
    virtual ~UpdateFiles() = default;
    // Called from a command's worker thread. Whether this process may create
    // and rename files in `dir` (false when it does not exist).
    virtual bool writable_dir(const std::filesystem::path& dir) = 0;
    // Called from a command's worker thread. Writes `bytes` to `path` as an
    // executable file (replacing a leftover file of that name) and flushes it
    // to disk. On failure the partial file may remain. Errors carry the system's text.
    virtual Status write_executable(const std::filesystem::path& path, std::string_view bytes) = 0;
    // Called from a command's worker thread. Renames `from` to `to`, replacing
    // `to` in one step: `to` is the old or the new file, never missing or partial.
    virtual Status rename_over(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Called from a command's worker thread. Removes a file; a missing file is no error.
    virtual Status remove(const std::filesystem::path& path) = 0;
};

}  // namespace quillet
