#pragma once
// The end of the newest log file, for the diagnostics record.

#include <chrono>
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

// Reads the last kLogTailBytes of the program's current daily log file in the
// folder: the plain file (never a link) named "quillet.log." plus the latest
// date that is not in the future; other files and modification times do not
// count. An unreadable folder, one without such a file or an unreadable file
// give an empty text.
std::string read_log_tail(const std::filesystem::path& log_dir, std::chrono::system_clock::time_point now);

}  // namespace quillet
