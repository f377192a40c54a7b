/*
 * Turns a diagnostics record into the exported JSON object and into the export file's text, and
 * derives the time stamp, the file name and the system's pretty name from os-release. Both forms
 * start from record_without_events, which fixes every key and its order. diagnostics_json then
 * fills frontendEvents with each event's JSON. diagnostics_text writes the keys itself so that
 * each event's detail stays on one line.
 */
#include "diagnostics_record.hpp"

#include <fmt/format.h>

#include "diagnostic_event.hpp"

namespace quillet {

std::string format_exported_at(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Flooring to seconds and then to days keeps the clock part within one day, even for times
    // before the epoch; 1.7 s after midnight UTC gives T00:00:01Z.
    auto seconds = floor<std::chrono::seconds>(time);
    auto days = floor<std::chrono::days>(seconds);
    year_month_day date{days};
    hh_mm_ss clock{seconds - days};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()), clock.hours().count(), clock.minutes().count(), clock.seconds().count());
}

std::string diagnostics_file_name(std::string_view exported_at) {
    std::string stamp(exported_at);
    // So "T12:30:05Z" becomes "T12-30-05Z"; no other character changes.
    for (auto& c : stamp)
        if (c == ':') c = '-';
    return fmt::format("quillet-diagnostics-{}.json", stamp);
}

namespace {

using ordered_json = nlohmann::ordered_json;

// Every key of the record, with frontendEvents left empty for the caller to fill.
ordered_json record_without_events(const DiagnosticsRecord& record) {
    // Absent optional text becomes JSON null rather than an empty string, so the export tells a
    // missing value apart from a blank one.
    auto optional_text = [](const std::optional<std::string>& text) { return text ? ordered_json(*text) : ordered_json(nullptr); };
    ordered_json out;
    out["exportedAt"] = record.exported_at;
    out["appVersion"] = record.facts.app_version;
    out["appIdentifier"] = kAppIdentifier;
    out["platform"] = record.facts.platform;
    out["arch"] = record.facts.arch;
    out["osVersion"] = optional_text(record.facts.os_version);
    out["locale"] = optional_text(record.config.general.locale);
    out["overlayMode"] = overlay_mode_name(record.overlay_mode);
    out["whiteboardMode"] = record.whiteboard;
    out["config"] = encode_config(record.config);
    out["description"] = optional_text(record.description);
    out["frontendEvents"] = ordered_json::array();
    out["logTail"] = record.log_tail;
    return out;
}

// Bytes that are not valid UTF-8 are written as replacement characters instead of making dump
// throw.
std::string pretty(const ordered_json& value) { return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace); }

// Line breaks in a written JSON value only ever separate tokens (a string's
// own are escaped), so indenting the lines after the first nests it deeper.
std::string indented(std::string_view text, size_t spaces) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        // Spaces go only after a newline, so the first line stays where the caller put it and the
        // following lines sit under its key.
        if (c == '\n') out.append(spaces, ' ');
    }
    return out;
}

// One journal record with its detail on a single line: indenting the detail
// too would make the file grow with the square of how deeply details nest.
std::string event_text(const DiagnosticEvent& event) {
    ordered_json fields;
    fields["ts"] = event.ts;
    fields["level"] = event.level;
    fields["category"] = event.category;
    fields["message"] = event.message;
    std::string text = pretty(fields);
    if (event.detail) {
        // Relies on the pretty form of this four-key object ending in a newline and a closing
        // brace; cutting those two characters reopens the object for one more member.
        text.resize(text.size() - 2);  // the closing "\n}"
        text += ",\n  \"detail\": ";
        // Indent -1 writes compact output, so the detail takes one line however deeply it nests.
        text += event.detail->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += "\n}";
    }
    return text;
}

}  // namespace

nlohmann::ordered_json diagnostics_json(const DiagnosticsRecord& record) {
    auto out = record_without_events(record);
    auto& events = out["frontendEvents"];
    for (const auto& e : record.events) events.push_back(diagnostic_event_json(e));
    return out;
}

std::string diagnostics_text(const DiagnosticsRecord& record) {
    std::string text = "{";
    bool first = true;
    auto fields = record_without_events(record);
    // Walks the same ordered keys as diagnostics_json, writing the outer braces and separators by
    // hand so that only frontendEvents needs its own treatment.
    for (const auto& [key, value] : fields.items()) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += ordered_json(key).dump() + ": ";
        // An empty journal also takes this path and prints as an empty array, like any other
        // value.
        if (key != "frontendEvents" || record.events.empty()) {
            text += indented(pretty(value), 2);
            continue;
        }
        text += "[";
        // Each event starts four spaces in, one level inside the array, and its later lines are
        // shifted by the same four.
        for (size_t i = 0; i < record.events.size(); ++i) {
            text += i ? ",\n    " : "\n    ";
            text += indented(event_text(record.events[i]), 4);
        }
        text += "\n  ]";
    }
    return text + "\n}";
}

std::optional<std::string> os_release_pretty_name(std::string_view os_release) {
    constexpr std::string_view kKey = "PRETTY_NAME=";
    // The first line that begins exactly with PRETTY_NAME= wins, so indented or later lines are
    // ignored; a key with no value yields an empty string, not nothing.
    while (!os_release.empty()) {
        auto end = os_release.find('\n');
        auto line = os_release.substr(0, end);
        os_release = end == std::string_view::npos ? std::string_view() : os_release.substr(end + 1);
        if (line.substr(0, kKey.size()) != kKey) continue;
        auto value = line.substr(kKey.size());
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        std::string out;
        char quote = 0;
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
            quote = value.front();
            value.remove_prefix(1);
        }
        for (size_t i = 0; i < value.size(); ++i) {
            char c = value[i];
            if (quote && c == quote) break;
            // Outside single quotes a backslash makes the next character literal, so the value "A
            // \"B\"" yields A "B"; a backslash at the very end is kept as it is.
            if (c == '\\' && quote != '\'' && i + 1 < value.size()) c = value[++i];
            out.push_back(c);
        }
        return out;
    }
    return std::nullopt;
}

}  // namespace quillet
