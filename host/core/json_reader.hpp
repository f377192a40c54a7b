#pragma once
// Strict JSON reading for files people may edit by hand: rejects repeated keys
// and names the line and column of whatever is wrong. Positions of values are
// not kept while reading (that would cost memory for every value); a message
// that needs one finds it by scanning the text again.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace quillet {

// Parses one JSON document; trailing content other than white space is an error.
Result<nlohmann::json> read_json_strict(std::string_view text);

// " at line L column C" for where the value at a JSON pointer ("" for the root)
// begins in text, or "" when the text has no such value.
std::string json_value_position(std::string_view text, std::string_view pointer);
// The same for the closing brace of the object at pointer.
std::string json_object_end_position(std::string_view text, std::string_view pointer);

// Appends an escaped object key to a JSON pointer.
std::string json_pointer_child(const std::string& pointer, const std::string& key);

}  // namespace quillet
