#pragma once
// Paths as UTF-8 text and back, the same on every system. Log records, JSON
// for the views and error texts are UTF-8, while a Windows path is UTF-16:
// with MSVC path::string() converts it to the ANSI code page (and throws for
// characters that page lacks), and a path built from a narrow string reads
// it in the ANSI or C locale's code page, not as UTF-8. Neither conversion here throws: text that cannot
// be converted (a lone UTF-16 surrogate, bytes that are not UTF-8) becomes
// U+FFFD. On POSIX a path is bytes and is passed through as it is.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "utf8.hpp"

namespace quillet {

namespace path_text_detail {

// A POSIX path's bytes, unchanged.
inline std::string to_utf8(const std::string& native) { return native; }

// A Windows path: UTF-16 code units.
inline std::string to_utf8(const std::wstring& native) {
    std::string out;
    out.reserve(native.size());
    for (size_t i = 0; i < native.size(); ++i) {
        char32_t unit = static_cast<char16_t>(native[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < native.size()) {
            char32_t low = static_cast<char16_t>(native[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
    return out;
}

// The code point of the well-formed UTF-8 sequence at text[i] and its length,
// or U+FFFD and 1 (overlongs, surrogates and values past U+10FFFF included).
inline std::pair<char32_t, size_t> decode_utf8(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1};
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return {0xFFFD, 1};
    // The second byte's range, which rules out overlongs, surrogates and values past U+10FFFF.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(i + 1) < low || byte(i + 1) > high) return {0xFFFD, 1};
    char32_t c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    return {c, length};
}

inline void from_utf8(std::string_view text, std::string& native) { native.assign(text); }

inline void from_utf8(std::string_view text, std::wstring& native) {
    native.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto [c, length] = decode_utf8(text, i);
        i += length;
        if (c >= 0x10000) {
            native += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            native += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            native += static_cast<wchar_t>(c);
        }
    }
}

}  // namespace path_text_detail

// The path as UTF-8 text, for logs, JSON and messages.
inline std::string path_text(const std::filesystem::path& path) { return path_text_detail::to_utf8(path.native()); }

// The path that UTF-8 text (from a view, the configuration or the toolkit) names.
inline std::filesystem::path path_from_utf8(std::string_view text) {
    std::filesystem::path::string_type native;
    path_text_detail::from_utf8(text, native);
    return std::filesystem::path(std::move(native));
}

}  // namespace quillet
