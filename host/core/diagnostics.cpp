/*
 * Builds a DiagnosticsRecord from the live AppState, the injected facts and an optional log tail.
 * It then either writes that record to a file picked in a save dialog or turns it into an issue
 * report URL. add_commands registers three commands that reach these paths, and the append command
 * stores view events in the same journal that snapshot reads.
 */
#include "diagnostics.hpp"

#include <spdlog/spdlog.h>

#include "common/path_text.hpp"
#include "common/printable_text.hpp"
#include "diagnostic_event.hpp"
#include "issue_report.hpp"
#include "log_tail.hpp"
#include "url_allowlist.hpp"

namespace quillet {

SaveFileRequest diagnostics_save_request(std::string_view exported_at) {
    return {"Quillet Diagnostics", "JSON", "json", diagnostics_file_name(exported_at)};
}

DiagnosticsRecord Diagnostics::snapshot(std::optional<std::string> description) const {
    DiagnosticsRecord record;
    record.overlay_mode = deps_.state.overlay_mode();
    record.whiteboard = deps_.state.whiteboard();
    record.events = deps_.state.journal.entries();
    record.config = deps_.state.config();
    record.description = std::move(description);
    // The clock is read once, so the export time in the record and the log tail read from the log
    // directory use the same moment.
    auto now = deps_.now();
    record.exported_at = format_exported_at(now);
    record.facts = deps_.facts;
    // With no log directory the record has no log tail.
    if (deps_.log_dir) record.log_tail = read_log_tail(*deps_.log_dir, now);
    return record;
}

Result<nlohmann::ordered_json> Diagnostics::export_to_file(std::optional<std::string> description) {
    auto record = snapshot(std::move(description));
    auto chosen = deps_.dialog.ask_save_path(diagnostics_save_request(record.exported_at));
    if (!chosen) return Error{chosen.error()};
    // An empty choice of path is not an error: the command returns null and nothing is written.
    if (!chosen.value()) return nlohmann::ordered_json(nullptr);
    const auto& path = *chosen.value();
    auto text = diagnostics_text(record);
    auto written = deps_.files.write_export(path, text);
    if (!written) return Error{written.error()};
    spdlog::info("Exported diagnostics to {}", printable_text(path_text(path)));
    // On success the command returns the written path as text.
    return nlohmann::ordered_json(path_text(path));
}

Status Diagnostics::open_issue_report(const std::string& title, std::optional<std::string> description, const ExportPath& path) {
    auto url = issue_report_url(title, snapshot(std::move(description)), path);
    // The URL must begin with kRepositoryUrl and must also pass the allowlist before it is handed
    // to the opener.
    if (url.substr(0, kRepositoryUrl.size()) != kRepositoryUrl || !is_allowed_url(url)) return Error{"URL not allowed"};
    return deps_.opener.open_url(url);
}

void Diagnostics::add_commands(CommandCatalogue& catalogue) {
    catalogue.add("append_diagnostic_event", [this](const CommandCall& call) -> Result<nlohmann::ordered_json> {
        auto event = decode_diagnostic_event(call.args.required("event"));
        if (!event) return Error{event.error()};
        deps_.state.journal.append(std::move(event).value());
        return nlohmann::ordered_json(nullptr);
    });
    catalogue.add_slow("export_diagnostics", [this](const CommandCall& call) -> Result<nlohmann::ordered_json> {
        return export_to_file(call.args.optional_string("description"));
    });
    catalogue.add_slow("open_github_issue_report", [this](const CommandCall& call) -> Result<nlohmann::ordered_json> {
        auto title = call.args.required_string("title");
        ExportPath path;
        // exportPath is optional; without it, the report gets a default-constructed ExportPath.
        if (const auto* labels = call.args.optional("exportPath")) {
            auto decoded = decode_export_path(*labels);
            if (!decoded) call.args.wrong_type("exportPath", decoded.error());
            path = std::move(decoded).value();
        }
        auto opened = open_issue_report(title, call.args.optional_string("description"), path);
        if (!opened) return Error{opened.error()};
        return nlohmann::ordered_json(nullptr);
    });
}

}  // namespace quillet
