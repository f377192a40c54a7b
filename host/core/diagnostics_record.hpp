#pragma once
// The diagnostics record: program and system facts, the modes, the whole
// configuration, the user's description, the journal and the log tail.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_paths.hpp"
#include "config.hpp"
#include "journal.hpp"
#include "overlay_mode.hpp"

namespace quillet {

// What the program knows of itself and the system it runs on.
struct SystemFacts {
    std::string app_version;
    std::string platform;                   // "linux"
    std::string arch;                       // "x86_64"
    std::optional<std::string> os_version;  // e.g. "Debian GNU/Linux 12 (bookworm)"
};

struct DiagnosticsRecord {
    std::string exported_at;
    SystemFacts facts;
    OverlayMode overlay_mode = OverlayMode::Hidden;
    bool whiteboard = false;
    AppConfig config;
    std::optional<std::string> description;
    std::vector<DiagnosticEvent> events;
    std::string log_tail;
};

// "YYYY-MM-DDTHH:MM:SSZ" in UTC, whole seconds.
std::string format_exported_at(std::chrono::system_clock::time_point time);

// "quillet-diagnostics-{}.json" with every ":" of the time replaced by "-".
std::string diagnostics_file_name(std::string_view exported_at);

// The exported object, keys in their fixed order; `locale` comes from the configuration.
nlohmann::ordered_json diagnostics_json(const DiagnosticsRecord& record);

// The export file's text: that object indented by two spaces per level, except
// that each event's detail is written on one line, so the file stays
// proportional to the journal however deeply the details nest.
std::string diagnostics_text(const DiagnosticsRecord& record);

// The value of PRETTY_NAME in an os-release file (quotes and backslash escapes
// removed), or nothing when the file has none.
std::optional<std::string> os_release_pretty_name(std::string_view os_release);

}  // namespace quillet
