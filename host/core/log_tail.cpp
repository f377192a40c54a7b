#include "log_tail.hpp"

#include <fstream>
#include <optional>

#include <fmt/format.h>

#include "common/path_text.hpp"
#include "common/utf8.hpp"

namespace quillet {

namespace fs = std::filesystem;

namespace {

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 when it is not one.
size_t sequence_length(std::string_view bytes) {
    auto lead = static_cast<unsigned char>(bytes[0]);
    size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || n > bytes.size()) return 0;
    return is_valid_utf8(bytes.substr(0, n)) ? n : 0;
}

std::string decode_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        size_t n = sequence_length(bytes);
        if (n == 0) {
            append_utf8(out, U'\uFFFD');
            n = 1;
        } else {
            out.append(bytes.substr(0, n));
        }
        bytes.remove_prefix(n);
    }
    return out;
}

constexpr std::string_view kLogPrefix = "quillet.log.";

// The date of a daily log file's name ("quillet.log.2025-03-07" gives "2025-03-07"), or nothing for other names.
std::optional<std::string> log_file_date(const std::string& name) {
    if (name.size() != kLogPrefix.size() + 10 || name.compare(0, kLogPrefix.size(), kLogPrefix) != 0) return std::nullopt;
    std::string date = name.substr(kLogPrefix.size());
    for (size_t i = 0; i < date.size(); ++i) {
        bool dash = i == 4 || i == 7;
        if (dash ? date[i] != '-' : (date[i] < '0' || date[i] > '9')) return std::nullopt;
    }
    return date;
}

// "YYYY-MM-DD" of a UTC time.
std::string utc_date(std::chrono::system_clock::time_point time) {
    std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(time)};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

// The daily log file with the latest date in its name, among the plain files
// (not links) of the folder named like the program's own and dated no later
// than tomorrow in UTC, which is today in every time zone.
std::optional<fs::path> current_log_file(const fs::path& dir, std::chrono::system_clock::time_point now) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::string latest_allowed = utc_date(now + std::chrono::days(1));
    std::optional<fs::path> newest;
    std::string newest_date;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        auto date = log_file_date(path_text(it->path().filename()));
        if (!date || *date > latest_allowed || (newest && *date <= newest_date)) continue;
        newest = it->path();
        newest_date = *date;
    }
    return newest;
}

}  // namespace

std::string log_tail_text(std::string_view bytes, uint64_t start) {
    if (start > 0) {
        auto line_break = bytes.find('\n');
        bytes = line_break == std::string_view::npos ? std::string_view() : bytes.substr(line_break + 1);
    }
    return decode_lossy(bytes);
}

std::string read_log_tail(const fs::path& log_dir, std::chrono::system_clock::time_point now) {
    auto file = current_log_file(log_dir, now);
    if (!file) return {};
    std::ifstream in(*file, std::ios::binary);
    if (!in) return {};
    in.seekg(0, std::ios::end);
    auto length = static_cast<uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
    uint64_t start = length > kLogTailBytes ? length - kLogTailBytes : 0;
    in.seekg(static_cast<std::streamoff>(start));
    std::string bytes(length - start, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return log_tail_text(bytes, start);
}

}  // namespace quillet
