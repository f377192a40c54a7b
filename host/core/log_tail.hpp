#pragma once
// The end of the newest log file, for the diagnostics record.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillet {

// At most this many bytes of the log file are read.
inline constexpr uint64_t kLogTailBytes = 96 * 1024;

// Decodes the bytes read from offset `start` of a file as UTF-8 with U+FFFD
// for invalid sequences; when the read did not start at 0, everything up to
// and including the first line break is dropped so that the tail begins with a
// whole line.
std::string log_tail_text(std::string_view bytes, uint64_t start);

// Reads the last kLogTailBytes of the file with the newest modification time
// in the folder. An unreadable folder, one without files or an unreadable
// file give an empty text.
std::string read_log_tail(const std::filesystem::path& log_dir);

}  // namespace quillet
