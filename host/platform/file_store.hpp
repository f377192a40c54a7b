#pragma once
// Reading and replacing the small files a user may also edit by hand (config.json).

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quillet {

struct FileRead {
    enum class Outcome { Read, Missing, TooLarge, Failed };
    Outcome outcome = Outcome::Failed;
    std::string text;   // the content when Read
    std::string error;  // what went wrong otherwise, with the system's text ("Is a directory (os error 21)")
};

class FileStore {
public:
    virtual ~FileStore() = default;
    // Called from any thread. Reads the whole file when it holds at most max_bytes;
    // a longer file is not read (TooLarge). Never blocks on a pipe or device.
    virtual FileRead read(const std::filesystem::path& path, size_t max_bytes) = 0;
    // Called from any thread. Replaces the file's content in one step: readers
    // see the old or the new content, never a mix, and concurrent replacements
    // from any process run one after the other. A symbolic link is written
    // through to its target, and an existing file keeps its mode and owner. A
    // file without any write permission is refused. Errors carry the system's text.
    virtual Status replace(const std::filesystem::path& path, std::string_view text) = 0;
    // Called from any thread. Writes a file the program never reads back (an
    // export), creating its folder when needed: the text goes to a temporary file
    // beside it that is renamed over it, so a failed write leaves no partial file
    // and no other file behind. Errors carry the system's text.
    virtual Status write_export(const std::filesystem::path& path, std::string_view text) = 0;
};

}  // namespace quillet
