#pragma once
// Strict JSON reading for files people may edit by hand: rejects repeated
// keys and remembers where every value starts, so that later checks can name
// the line and column of the offending key or value.

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace quillet {

struct TextPosition {
    int line = 0;    // 1-based
    int column = 0;  // 1-based, in bytes
};

// Where each value begins (keyed by JSON pointer, "" for the root) and where
// each object ends (for "missing field" messages).
struct JsonPositions {
    std::map<std::string, TextPosition> value_start;
    std::map<std::string, TextPosition> object_end;

    // " at line L column C" for the value at pointer, or "" when unknown.
    std::string at_value(const std::string& pointer) const;
    std::string at_object_end(const std::string& pointer) const;
};

struct ParsedJson {
    nlohmann::json value;
    JsonPositions positions;
};

// Parses one JSON document; trailing content other than white space is an error.
Result<ParsedJson> read_json_strict(std::string_view text);

// Appends an escaped object key to a JSON pointer.
std::string json_pointer_child(const std::string& pointer, const std::string& key);

}  // namespace quillet
