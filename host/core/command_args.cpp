/*
 * Reads typed values out of a command's JSON argument object, which Args holds by reference, so
 * the object must outlive it. Every accessor goes through find, which treats an absent key and a
 * null value alike. Every type mismatch throws ArgError through wrong_type, so no accessor returns
 * a value for bad input.
 */
#include "command_args.hpp"

#include <fmt/format.h>

#include "json_describe.hpp"

namespace quillet {

const nlohmann::json* Args::find(const char* key) const {
    auto it = obj_.find(key);
    // Example: {"url": null} makes required_string("url") throw the missing-key error, not a type
    // error.
    if (it == obj_.end() || it->is_null()) return nullptr;
    return &*it;
}

void Args::wrong_type(const char* key, const std::string& detail) const {
    throw ArgError{fmt::format("invalid args `{}` for command `{}`: {}", key, command_, detail)};
}

const nlohmann::json& Args::required(const char* key) const {
    auto* v = find(key);
    if (!v) throw ArgError{fmt::format("command {} missing required key {}", command_, key)};
    return *v;
}

bool Args::required_bool(const char* key) const {
    auto& v = required(key);
    if (!v.is_boolean()) wrong_type(key, fmt::format("invalid type: {}, expected a boolean", describe_json_value(v)));
    return v.get<bool>();
}

std::string Args::required_string(const char* key) const {
    auto& v = required(key);
    if (!v.is_string()) wrong_type(key, fmt::format("invalid type: {}, expected a string", describe_json_value(v)));
    return v.get<std::string>();
}

std::optional<std::string> Args::optional_string(const char* key) const {
    auto* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrong_type(key, fmt::format("invalid type: {}, expected a string", describe_json_value(*v)));
    return v->get<std::string>();
}

std::optional<bool> Args::optional_bool(const char* key) const {
    auto* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) wrong_type(key, fmt::format("invalid type: {}, expected a boolean", describe_json_value(*v)));
    return v->get<bool>();
}

std::optional<uint64_t> Args::optional_u64(const char* key) const {
    auto* v = find(key);
    if (!v) return std::nullopt;
    // A negative integer such as -3 gets "invalid value", while 2.5 or a string gets "invalid
    // type"; this check must come first, or -3 would fall into the general one below.
    if (v->is_number_integer() && !v->is_number_unsigned())
        wrong_type(key, fmt::format("invalid value: {}, expected u64", describe_json_value(*v)));
    if (!v->is_number_unsigned()) wrong_type(key, fmt::format("invalid type: {}, expected u64", describe_json_value(*v)));
    return v->get<uint64_t>();
}

std::optional<double> Args::optional_number(const char* key) const {
    auto* v = find(key);
    if (!v) return std::nullopt;
    // Any JSON number is accepted, integers included, and is converted to double.
    if (!v->is_number()) wrong_type(key, fmt::format("invalid type: {}, expected f64", describe_json_value(*v)));
    return v->get<double>();
}

}  // namespace quillet
