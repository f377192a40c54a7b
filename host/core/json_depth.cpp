/*
 * Measures nesting without recursion in two ways: json_text_depth scans raw text by its brackets,
 * json_depth_within walks a parsed value with an explicit stack.
 */
#include "json_depth.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace quillet {

size_t json_text_depth(std::string_view text) {
    size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        // Brackets inside strings do not count; a backslash makes the next character literal, so
        // \" does not end the string.
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Stray closers at depth zero are ignored, so "]]{" still reports 1.
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

bool json_depth_within(const nlohmann::json& value, size_t limit) {
    // Each entry: a container and the depth at which its members sit.
    std::vector<std::pair<const nlohmann::json*, size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        auto [container, depth] = pending.back();
        pending.pop_back();
        if (!container->is_structured()) continue;
        // Example: with limit 1, "[[1]]" passes the outer array at depth 1, but its inner array is
        // queued at 2 and fails; a scalar root is skipped, so it passes any limit.
        if (depth > limit) return false;
        for (const auto& member : *container)
            if (member.is_structured()) pending.emplace_back(&member, depth + 1);
    }
    return true;
}

}  // namespace quillet
