/*
 * Validates a JSON object from a view, field by field, into a DiagnosticEvent, returning at the
 * first failure with a message that names the key; it also writes an event back as ordered JSON.
 * text_field checks presence, string type, UTF-8 and the byte limit for each text. The detail
 * passes depth, size and UTF-8 checks before it is kept.
 */
#include "diagnostic_event.hpp"

#include <fmt/format.h>

#include "common/utf8.hpp"
#include "json_depth.hpp"

namespace quillet {

namespace {

Result<std::string> text_field(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return Error{fmt::format("invalid event: missing key {}", key)};
    if (!it->is_string()) return Error{fmt::format("invalid event: {} must be a string", key)};
    const auto& text = it->get_ref<const std::string&>();
    if (!is_valid_utf8(text)) return Error{fmt::format("invalid event: {} is not valid UTF-8", key)};
    // The limit counts UTF-8 bytes, not characters.
    if (text.size() > kMaxEventTextBytes)
        return Error{fmt::format("invalid event: {} has {} bytes, more than {}", key, text.size(), kMaxEventTextBytes)};
    return text;
}

// Texts anywhere inside the detail must be UTF-8 too, or the export could not write them.
bool strings_are_utf8(const nlohmann::json& value) {
    // Object keys are checked as well as values; numbers, booleans and null always pass.
    if (value.is_string()) return is_valid_utf8(value.get_ref<const std::string&>());
    if (value.is_object()) {
        for (const auto& [key, item] : value.items())
            if (!is_valid_utf8(key) || !strings_are_utf8(item)) return false;
        return true;
    }
    if (value.is_array()) {
        for (const auto& item : value)
            if (!strings_are_utf8(item)) return false;
    }
    return true;
}

}  // namespace

Result<DiagnosticEvent> decode_diagnostic_event(const nlohmann::json& value) {
    if (!value.is_object()) return Error{"invalid event: expected a JSON object"};
    DiagnosticEvent event;
    auto ts = value.find("ts");
    if (ts == value.end()) return Error{"invalid event: missing key ts"};
    // A non-negative integer is accepted even when the parser stored it as signed; floating-point
    // numbers and negative values fail.
    if (!ts->is_number_unsigned() && !(ts->is_number_integer() && ts->get<int64_t>() >= 0))
        return Error{"invalid event: ts must be an unsigned integer"};
    event.ts = ts->get<uint64_t>();

    auto level = text_field(value, "level");
    if (!level) return Error{level.error()};
    // Only these three levels are accepted, and only in lower case.
    if (level.value() != "info" && level.value() != "warn" && level.value() != "error")
        return Error{"invalid event: level must be \"info\", \"warn\" or \"error\""};
    event.level = std::move(level).value();
    auto category = text_field(value, "category");
    if (!category) return Error{category.error()};
    event.category = std::move(category).value();
    auto message = text_field(value, "message");
    if (!message) return Error{message.error()};
    event.message = std::move(message).value();

    auto detail = value.find("detail");
    // An explicit null detail is treated as absent and leaves event.detail empty.
    if (detail != value.end() && !detail->is_null()) {
        // Depth first and size next: the checks after them walk the value recursively.
        if (!json_depth_within(*detail, kMaxEventDetailDepth))
            return Error{fmt::format("invalid event: detail nests more than {} levels deep", kMaxEventDetailDepth)};
        // The replace handler keeps dump from throwing on invalid UTF-8, so the size can be
        // measured before the UTF-8 check, which then refuses such text.
        auto size = detail->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
        if (size > kMaxEventDetailBytes)
            return Error{fmt::format("invalid event: detail has {} bytes, more than {}", size, kMaxEventDetailBytes)};
        if (!strings_are_utf8(*detail)) return Error{"invalid event: detail holds text that is not valid UTF-8"};
        event.detail = *detail;
    }
    return event;
}

nlohmann::ordered_json diagnostic_event_json(const DiagnosticEvent& event) {
    nlohmann::ordered_json out;
    out["ts"] = event.ts;
    out["level"] = event.level;
    out["category"] = event.category;
    out["message"] = event.message;
    // The detail is carried over by serialising and reparsing it; nlohmann::json keeps object keys
    // sorted, so the detail's keys come out in that sorted order.
    if (event.detail) out["detail"] = nlohmann::ordered_json::parse(event.detail->dump());
    return out;
}

}  // namespace quillet
