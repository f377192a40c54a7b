/*
 * Implements the checks the codecs call: each one verifies the JSON type and returns the value, or
 * throws ReadFailure naming the value found and what was expected. With file text, a position
 * suffix is appended to the message.
 */
#include "json_fields.hpp"

#include <fmt/format.h>
#include <limits>

#include "json_describe.hpp"
#include "text_clip.hpp"

namespace quillet::json_fields {

namespace {

// "`a`, `b` or `c`"
std::string alternatives(const std::string_view* names, size_t count) {
    std::string out;
    // Separators: none before the first name, " or " before the last, ", " otherwise; two names
    // give "`a` or `b`".
    for (size_t i = 0; i < count; ++i) out += fmt::format("{}`{}`", i == 0 ? "" : (i + 1 == count ? " or " : ", "), names[i]);
    return out;
}

}  // namespace

void Reader::fail_at(const std::string& ptr, const std::string& what) const {
    // Positions come only with file text; command arguments get the bare message.
    throw ReadFailure{what + (text_ ? json_value_position(*text_, ptr) : std::string{})};
}

void Reader::missing(const std::string& object_ptr, const char* key) const {
    // The position named is the enclosing object's end, since a missing key has no place of its
    // own.
    throw ReadFailure{fmt::format("missing field `{}`", key) + (text_ ? json_object_end_position(*text_, object_ptr) : std::string{})};
}

void Reader::object(const Json& v, const std::string& ptr, std::string_view type_name) const {
    if (!v.is_object()) fail_at(ptr, fmt::format("invalid type: {}, expected struct {}", describe_json_value(v), type_name));
}

bool Reader::boolean(const Json& v, const std::string& ptr) const {
    if (!v.is_boolean()) fail_at(ptr, fmt::format("invalid type: {}, expected a boolean", describe_json_value(v)));
    return v.get<bool>();
}

std::string Reader::string(const Json& v, const std::string& ptr) const {
    if (!v.is_string()) fail_at(ptr, fmt::format("invalid type: {}, expected a string", describe_json_value(v)));
    return v.get<std::string>();
}

double Reader::number(const Json& v, const std::string& ptr) const {
    if (!v.is_number()) fail_at(ptr, fmt::format("invalid type: {}, expected f64", describe_json_value(v)));
    return v.get<double>();
}

uint32_t Reader::u32(const Json& v, const std::string& ptr) const {
    // A negative integer is a wrong value, not a wrong type: -1 fails with "invalid value: integer
    // `-1`, expected u32", while 1.5 fails at the next check as a wrong type.
    if (v.is_number_integer() && !v.is_number_unsigned())
        fail_at(ptr, fmt::format("invalid value: {}, expected u32", describe_json_value(v)));
    if (!v.is_number_unsigned()) fail_at(ptr, fmt::format("invalid type: {}, expected u32", describe_json_value(v)));
    uint64_t n = v.get<uint64_t>();
    if (n > std::numeric_limits<uint32_t>::max()) fail_at(ptr, fmt::format("invalid value: {}, expected u32", describe_json_value(v)));
    return static_cast<uint32_t>(n);
}

size_t Reader::one_of(const Json& v, const std::string& ptr, const std::string_view* names, size_t count) const {
    if (!v.is_string())
        fail_at(ptr, fmt::format("invalid type: {}, expected one of {}", describe_json_value(v), alternatives(names, count)));
    const auto& s = v.get_ref<const std::string&>();
    for (size_t i = 0; i < count; ++i)
        if (names[i] == s) return i;
    // Matching is exact, with no case folding; the unknown name is clipped and quoted in
    // backticks. fail_at never returns, so no return follows.
    fail_at(ptr, fmt::format("unknown variant {}, expected one of {}", quote_clipped(s, '`', '`'), alternatives(names, count)));
}

}  // namespace quillet::json_fields
