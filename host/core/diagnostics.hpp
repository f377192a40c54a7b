#pragma once
// The diagnostics commands: the views' journal records, the export to a file
// the user picks and the prefilled issue report.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "app_state.hpp"
#include "commands.hpp"
#include "diagnostics_record.hpp"
#include "issue_report.hpp"
#include "platform/file_store.hpp"
#include "platform/opener.hpp"
#include "platform/save_dialog.hpp"

namespace quillet {

struct DiagnosticsDeps {
    AppState& state;
    SaveDialog& dialog;
    FileStore& files;
    Opener& opener;
    SystemFacts facts;
    std::optional<std::filesystem::path> log_dir;  // none when it could not be resolved
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
};

// The save dialog's title, filter and proposed name for an export made at `exported_at`.
SaveFileRequest diagnostics_save_request(std::string_view exported_at);

class Diagnostics {
public:
    explicit Diagnostics(DiagnosticsDeps deps) : deps_(std::move(deps)) {}

    // The record now: each part of the state copied under its own lock, one after the other;
    // the time and the log tail taken with no lock held.
    DiagnosticsRecord snapshot(std::optional<std::string> description) const;

    // append_diagnostic_event, export_diagnostics and open_github_issue_report.
    void add_commands(CommandCatalogue& catalogue);

private:
    Result<nlohmann::ordered_json> export_to_file(std::optional<std::string> description);
    Status open_issue_report(const std::string& title, std::optional<std::string> description, const ExportPath& path);

    DiagnosticsDeps deps_;
};

}  // namespace quillet
