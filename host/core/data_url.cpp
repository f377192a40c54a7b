/*
 * Decodes Base64 through a compile-time lookup table and a running bit buffer. decode_data_url
 * feeds it the text after the first comma, and png_size reads the image size from fixed offsets of
 * a PNG header.
 */
#include "data_url.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace quillet {

namespace {

constexpr uint8_t kInvalid = 0xFF;

// Every byte outside the 64-symbol alphabet maps to kInvalid, '=' included, so padding inside the
// data is refused as an invalid symbol.
constexpr std::array<uint8_t, 256> decoding_table() {
    std::array<uint8_t, 256> t{};
    t.fill(kInvalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i) t[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
    return t;
}

constexpr auto kTable = decoding_table();

// Printable ASCII is shown quoted and anything else as hex, so an error message never carries a
// control byte.
std::string describe_byte(uint8_t b) {
    if (b >= 0x20 && b < 0x7F) return fmt::format("'{}'", static_cast<char>(b));
    return fmt::format("0x{:02X}", b);
}

}  // namespace

Result<std::vector<uint8_t>> decode_base64(std::string_view text) {
    size_t data_end = text.size();
    while (data_end > 0 && text[data_end - 1] == '=') --data_end;
    size_t padding = text.size() - data_end;
    // At most two trailing '=' are allowed and, when any are present, the total length must be a
    // multiple of four: "AB=" and "A===" both fail here.
    if (padding > 2 || (padding > 0 && text.size() % 4 != 0)) return Error{fmt::format("Invalid padding at offset {}", data_end)};

    std::vector<uint8_t> out;
    out.reserve(data_end / 4 * 3 + 2);
    uint32_t bits = 0;
    int bit_count = 0;
    for (size_t i = 0; i < data_end; ++i) {
        auto b = static_cast<uint8_t>(text[i]);
        uint8_t v = kTable[b];
        if (v == kInvalid) return Error{fmt::format("Invalid symbol {}, offset {}", describe_byte(b), i)};
        // Each symbol adds 6 bits; once 8 or more are held, the top byte is emitted and only the
        // leftover bits are kept, so bits never holds more than 10.
        bits = (bits << 6) | v;
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> bit_count));
            bits &= (1u << bit_count) - 1;
        }
    }
    // A lone symbol after the last group of four carries only 6 bits, too few for a byte; two or
    // three symbols there give one or two bytes.
    if (data_end % 4 == 1) return Error{fmt::format("Invalid input length {}", data_end)};
    // The last symbol may only carry bits that belong to a whole byte.
    if (bits != 0)
        return Error{
            fmt::format("Invalid last symbol {}, offset {}", describe_byte(static_cast<uint8_t>(text[data_end - 1])), data_end - 1)};
    return out;
}

Result<std::vector<uint8_t>> decode_data_url(std::string_view url) {
    auto comma = url.find(',');
    if (comma == std::string_view::npos) return Error{"Invalid data URL"};
    auto bytes = decode_base64(url.substr(comma + 1));
    if (!bytes) return Error{fmt::format("Failed to decode whiteboard image: {}", bytes.error())};
    return bytes;
}

std::optional<PhysicalSize> png_size(std::span<const uint8_t> png) {
    // The signature, then the IHDR chunk: its length (13), its type, width and height (big-endian).
    static constexpr uint8_t kHead[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // At least 24 bytes are needed: the 16 of kHead, then the 4-byte width at offset 16 and the
    // 4-byte height at offset 20.
    if (png.size() < sizeof kHead + 8 || !std::equal(std::begin(kHead), std::end(kHead), png.begin())) return std::nullopt;
    auto be32 = [&](size_t at) {
        return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | uint32_t{png[at + 3]};
    };
    return PhysicalSize{be32(sizeof kHead), be32(sizeof kHead + 4)};
}

}  // namespace quillet
