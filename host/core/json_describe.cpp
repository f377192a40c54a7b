/*
 * Names a JSON value's type, and for a scalar its value, for decoding error messages; strings are
 * quoted and clipped by quote_clipped.
 */
#include "json_describe.hpp"

#include <fmt/format.h>

#include "text_clip.hpp"

namespace quillet {

std::string describe_json_value(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
        case nlohmann::json::value_t::string: return "string " + quote_clipped(v.get_ref<const std::string&>());
        // The library holds unsigned and signed integers as separate types; both are described as
        // "integer", each read at its own width.
        case nlohmann::json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<uint64_t>());
        case nlohmann::json::value_t::number_integer: return fmt::format("integer `{}`", v.get<int64_t>());
        case nlohmann::json::value_t::number_float: return fmt::format("floating point `{}`", v.get<double>());
        case nlohmann::json::value_t::array: return "sequence";
        case nlohmann::json::value_t::object: return "map";
        default: return "value";
    }
}

}  // namespace quillet
