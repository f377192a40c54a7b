#include "diagnostics_record.hpp"

#include <fmt/format.h>

#include "diagnostic_event.hpp"

namespace quillet {

std::string format_exported_at(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    auto seconds = floor<std::chrono::seconds>(time);
    auto days = floor<std::chrono::days>(seconds);
    year_month_day date{days};
    hh_mm_ss clock{seconds - days};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()), clock.hours().count(), clock.minutes().count(),
                       clock.seconds().count());
}

std::string diagnostics_file_name(std::string_view exported_at) {
    std::string stamp(exported_at);
    for (auto& c : stamp)
        if (c == ':') c = '-';
    return fmt::format("quillet-diagnostics-{}.json", stamp);
}

nlohmann::ordered_json diagnostics_json(const DiagnosticsRecord& record) {
    auto optional_text = [](const std::optional<std::string>& text) {
        return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json out;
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
    auto events = nlohmann::ordered_json::array();
    for (const auto& e : record.events) events.push_back(diagnostic_event_json(e));
    out["frontendEvents"] = std::move(events);
    out["logTail"] = record.log_tail;
    return out;
}

std::optional<std::string> os_release_pretty_name(std::string_view os_release) {
    constexpr std::string_view kKey = "PRETTY_NAME=";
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
            if (c == '\\' && quote != '\'' && i + 1 < value.size()) c = value[++i];
            out.push_back(c);
        }
        return out;
    }
    return std::nullopt;
}

}  // namespace quillet
