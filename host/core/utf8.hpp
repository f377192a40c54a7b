#pragma once
#include <string>
#include <string_view>

namespace quillet {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 bytes of one code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace quillet
