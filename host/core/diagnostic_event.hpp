#pragma once
// The wire form of a journal record: decoding what a view sends and encoding
// what the export writes.

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "journal.hpp"

namespace quillet {

// Limits for one record from a view: a journal entry is a short phrase with
// small details, so anything larger is refused rather than kept 500 times.
inline constexpr size_t kMaxEventTextBytes = 1024;
inline constexpr size_t kMaxEventDetailBytes = 16 * 1024;
// Deepest nesting of arrays and objects in a detail (the views' details nest two or three).
inline constexpr size_t kMaxEventDetailDepth = 16;

// Reads {ts, level, category, message, detail?}: ts an unsigned integer, level
// "info", "warn" or "error", the texts well-formed UTF-8 within the limits
// above, detail any JSON value within the depth limit whose compact form fits
// its size limit (null counts as absent). Errors name the offending key.
Result<DiagnosticEvent> decode_diagnostic_event(const nlohmann::json& value);

// The record with its keys in the order ts, level, category, message, detail;
// detail is left out when absent.
nlohmann::ordered_json diagnostic_event_json(const DiagnosticEvent& event);

}  // namespace quillet
