#pragma once
// Shortening texts that come from outside (file values, command arguments)
// before they go into a message or the log; their control characters are
// written out as printable_text() does.

#include <string>
#include <string_view>

namespace quillet {

// Longer texts keep this many leading bytes (cut back to a character boundary).
inline constexpr size_t kClipBytes = 64;
// The same for messages of the program's own errors (exceptions), which are longer.
inline constexpr size_t kClipErrorBytes = 512;

// The text itself when it has at most max_bytes; otherwise its head, "..." and " (N bytes)".
std::string clip_text(std::string_view text, size_t max_bytes = kClipBytes);
// The text between open and close quotes; a long text gives `"head..." (N bytes)`.
std::string quote_clipped(std::string_view text, char open = '"', char close = '"');

}  // namespace quillet
