#include "log_tail.hpp"

#include <fstream>
#include <optional>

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

std::optional<fs::path> newest_file(const fs::path& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return std::nullopt;
    std::optional<fs::path> newest;
    fs::file_time_type newest_time{};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        auto time = it->last_write_time(ec);
        if (ec) continue;
        if (!newest || time > newest_time) {
            newest = it->path();
            newest_time = time;
        }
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

std::string read_log_tail(const fs::path& log_dir) {
    auto file = newest_file(log_dir);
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
