#pragma once
// The prefilled issue report: its body, line by line, and the address of the
// project's new-issue page carrying title and body.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "diagnostics_record.hpp"

namespace quillet {

inline constexpr std::string_view kRepositoryUrl = "https://github.com/quillet-app/quillet";
inline constexpr std::string_view kNewIssueUrl = "https://github.com/quillet-app/quillet/issues/new";
// Longest address handed to the browser: the issue tracker refuses longer request lines.
inline constexpr size_t kMaxIssueUrlBytes = 8000;
inline constexpr std::string_view kDescriptionPlaceholder = "_请补充复现步骤 / Please add reproduction steps_";
inline constexpr std::string_view kDescriptionShortenedNote = "_(The description was shortened to fit in the address of the issue page.)_";
// Most of the address the encoded title may take: room for the tracker's
// longest title (256 characters) even when each is a three-byte character.
inline constexpr size_t kMaxIssueTitleBytes = 256 * 9;
// Labels of the settings view on the way to the export, as the view names them.
inline constexpr size_t kMaxExportPathLabels = 4;
inline constexpr size_t kMaxExportPathLabelBytes = 64;

// Where the export is found, as the settings view shows it in the body's two
// languages: its page, then its button. The tray's "Settings" entry is put in
// front of each; with no labels the path names that entry alone.
struct ExportPath {
    std::vector<std::string> chinese;
    std::vector<std::string> english;
};

// Reads the `exportPath` argument: {"zh-CN": [labels], "en": [labels]}, either
// list optional, each holding at most kMaxExportPathLabels one-line texts of at
// most kMaxExportPathLabelBytes. Errors name what is wrong.
Result<ExportPath> decode_export_path(const nlohmann::json& value);

// The description trimmed of Unicode white space at both ends; nothing when it is absent or blank.
std::optional<std::string> trimmed_description(const std::optional<std::string>& description);

// The body's lines; `description` is the record's description (trimmed here), `shortened` adds the note
// after it. The record's journal only counts.
std::vector<std::string> issue_body_lines(const DiagnosticsRecord& record, const std::optional<std::string>& description,
                                          const ExportPath& path, bool shortened = false);

// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~.
std::string percent_encode(std::string_view text);

// The new-issue address with title and body, never longer than
// kMaxIssueUrlBytes: a title longer than kMaxIssueTitleBytes once encoded is
// cut, then a description that does not fit is cut and the body says so, each
// at a character boundary. Should the rest still not fit, the body's end goes.
std::string issue_report_url(std::string_view title, const DiagnosticsRecord& record, const ExportPath& path);

}  // namespace quillet
