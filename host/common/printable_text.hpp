#pragma once
// Text from outside (command-line arguments, paths, what the views send) made
// safe to put into one log line: a line break or an escape sequence in it
// must not start a line of its own or act on a terminal. Every log record
// that carries such text passes it through printable_text().

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

// The text with each control character written out: "\n", "\r" and "\t" for
// those three, "\xHH" for the other C0 characters, DEL and bytes that are not
// UTF-8, "\u{HHHH}" for the C1 controls and the Unicode line and paragraph
// separators. Everything else, backslashes included, stays as it is.
inline std::string printable_text(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto hex_byte = [&](uint8_t b) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    };
    auto code_point = [&](uint32_t cp) {
        out += "\\u{";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
        out += '}';
    };
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<uint8_t>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else
                hex_byte(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A multi-byte sequence: its length from the lead byte, then a check of the continuation bytes.
        size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        bool whole = n != 0 && i + n <= text.size();
        for (size_t k = 1; whole && k < n; ++k) whole = (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            hex_byte(c);
            ++i;
            continue;
        }
        uint32_t cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029)
            code_point(cp);
        else
            out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace quillet
