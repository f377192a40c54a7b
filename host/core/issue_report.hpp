#pragma once
// The prefilled issue report: its body, line by line, and the address of the
// project's new-issue page carrying title and body.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics_record.hpp"

namespace quillet {

inline constexpr std::string_view kRepositoryUrl = "https://github.com/quillet-app/quillet";
inline constexpr std::string_view kNewIssueUrl = "https://github.com/quillet-app/quillet/issues/new";
// Longest address handed to the browser: the issue tracker refuses longer request lines.
inline constexpr size_t kMaxIssueUrlBytes = 8000;
inline constexpr std::string_view kDescriptionPlaceholder = "_请补充复现步骤 / Please add reproduction steps_";
inline constexpr std::string_view kDescriptionShortenedNote =
    "_(The description was shortened to fit in the address of the issue page.)_";

// The description trimmed of Unicode white space at both ends; nothing when it is absent or blank.
std::optional<std::string> trimmed_description(const std::optional<std::string>& description);

// The body's lines; `description` is the record's description (trimmed here), `shortened` adds the note
// after it. The record's journal only counts.
std::vector<std::string> issue_body_lines(const DiagnosticsRecord& record, const std::optional<std::string>& description,
                                          bool shortened = false);

// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~.
std::string percent_encode(std::string_view text);

// The new-issue address with title and body; a description that would make it
// longer than kMaxIssueUrlBytes is cut (at a character boundary) and the body says so.
std::string issue_report_url(std::string_view title, const DiagnosticsRecord& record);

}  // namespace quillet
