#pragma once
// The text form of GSettings values, as the `gsettings` tool reads and prints them.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace quillet {

// A string: single quotes, with a quote or backslash inside escaped ("it's" → 'it\'s').
std::string gvariant_string(std::string_view text);
// A list of strings ("@as []" when empty).
std::string gvariant_strings(const std::vector<std::string>& items);
// Reads a list of strings as `gsettings get` prints it ("@as []", "['/a/', '/b/']").
Result<std::vector<std::string>> parse_gvariant_strings(std::string_view text);

}  // namespace quillet
