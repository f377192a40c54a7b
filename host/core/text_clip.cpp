/*
 * Cuts long outside text to a head that keeps UTF-8 characters whole, prints control characters
 * via printable_text, and appends the full byte count.
 */
#include "text_clip.hpp"

#include <fmt/format.h>

#include "common/printable_text.hpp"

namespace quillet {

namespace {

// The first max_bytes bytes, shortened so that no UTF-8 sequence is split.
std::string_view head(std::string_view text, size_t max_bytes = kClipBytes) {
    size_t n = max_bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}  // namespace

std::string clip_text(std::string_view text, size_t max_bytes) {
    if (text.size() <= max_bytes) return printable_text(text);
    return fmt::format("{}... ({} bytes)", printable_text(head(text, max_bytes)), text.size());
}

std::string quote_clipped(std::string_view text, char open, char close) {
    if (text.size() <= kClipBytes) return fmt::format("{}{}{}", open, printable_text(text), close);
    return fmt::format("{}{}...{} ({} bytes)", open, printable_text(head(text)), close, text.size());
}

}  // namespace quillet
