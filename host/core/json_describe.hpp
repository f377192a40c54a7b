#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace quillet {

// How decoding errors name an unexpected value: "string \"3\"", "integer `-1`", "map", ...
// Long strings are shortened (text_clip.hpp).
std::string describe_json_value(const nlohmann::json& v);

}  // namespace quillet
