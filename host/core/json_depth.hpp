#pragma once
// How deeply JSON from outside nests, measured without recursion, so that a
// value nested too deeply is refused before any recursive code (copying,
// writing, comparing, checking its texts) walks it and runs out of stack.

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillet {

// Deepest nesting a view may send in a command's arguments or an event's
// payload; the views' own records nest a handful of levels.
inline constexpr size_t kMaxViewJsonDepth = 64;

// The deepest nesting of arrays and objects in a JSON text (0 for a scalar),
// counted by brackets outside strings; the text need not be valid JSON.
size_t json_text_depth(std::string_view text);

// Whether the value nests arrays and objects at most `limit` levels deep (a
// scalar is 0 levels). Walks with an explicit stack and stops past the limit.
bool json_depth_within(const nlohmann::json& value, size_t limit);

}  // namespace quillet
