/*
 * Builds the prefilled new-issue address: the body is assembled line by line from the diagnostics
 * record, the trimmed description and the export path labels, joined with newlines and
 * percent-encoded into the query. issue_report_url tries the full body, then a description cut to
 * the room left, then a cut of the whole body; encoded_head makes each cut between whole UTF-8
 * characters. decode_export_path checks the labels the views send before they reach the body.
 */
#include "issue_report.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "common/utf8.hpp"
#include "tray.hpp"

namespace quillet {

namespace {

// Decodes the code point at the start of text (well-formed UTF-8 assumed), advancing past it.
char32_t next_code_point(std::string_view& text, size_t& length) {
    auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte gives the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
    // else four; the length is clamped so a sequence cut short at the end never reads past the
    // text.
    length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    if (length > text.size()) length = text.size();
    // Example: "é" is C3 A9; the lead keeps 0x03, and (0x03 << 6) | 0x29 gives U+00E9. Callers
    // advance the text by `length` themselves.
    char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return cp;
}

// The White_Space property of Unicode.
bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string body_text(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

std::string url_for(std::string_view title, std::string_view body) {
    return fmt::format("{}?title={}&body={}", kNewIssueUrl, percent_encode(title), percent_encode(body));
}

// The longest head of text, in whole characters, whose percent-encoded form has at most `budget` bytes.
std::string encoded_head(std::string_view text, size_t budget) {
    std::string kept;
    size_t used = 0;
    while (!text.empty()) {
        size_t length = 0;
        next_code_point(text, length);
        // Each character is priced at its own encoded size: "a" costs 1, "é" costs 6 ("%C3%A9"),
        // so with a budget of 5 the head of "aé" is "a".
        size_t cost = percent_encode(text.substr(0, length)).size();
        if (used + cost > budget) break;
        used += cost;
        kept.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return kept;
}

// "设置 → 诊断 → 导出日志": the tray's Settings entry, then the view's labels.
std::string export_path_text(bool chinese, const std::vector<std::string>& labels) {
    std::string out;
    // Starts from the tray's Settings label; with no labels that label is the whole path.
    for (const auto& item : tray_menu_items(chinese))
        if (item.id == "settings") out = item.label;
    for (const auto& label : labels) out += " → " + label;
    return out;
}

Result<std::vector<std::string>> decode_labels(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::vector<std::string>{};
    if (!it->is_array() || it->size() > kMaxExportPathLabels)
        return Error{fmt::format("exportPath.{} must be a list of at most {} labels", key, kMaxExportPathLabels)};
    std::vector<std::string> labels;
    for (const auto& label : *it) {
        if (!label.is_string()) return Error{fmt::format("exportPath.{} must hold texts", key)};
        const auto& text = label.get_ref<const std::string&>();
        // Any byte below 0x20, such as a tab or line feed, makes the label fail this one-line
        // check.
        bool one_line = std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (text.empty() || text.size() > kMaxExportPathLabelBytes || !one_line || !is_valid_utf8(text))
            return Error{fmt::format("exportPath.{} labels must be one line of 1 to {} bytes", key, kMaxExportPathLabelBytes)};
        labels.push_back(text);
    }
    return labels;
}

}  // namespace

std::optional<std::string> trimmed_description(const std::optional<std::string>& description) {
    if (!description) return std::nullopt;
    std::string_view text = *description;
    size_t begin = 0, end = 0, pos = 0;
    // begin and end are byte offsets, begin at the first non-space character and end just past the
    // last, so "  hi" followed by U+3000 keeps "hi".
    bool seen = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t length = 0;
        char32_t cp = next_code_point(rest, length);
        if (!is_unicode_space(cp)) {
            if (!seen) begin = pos;
            seen = true;
            end = pos + length;
        }
        pos += length;
        rest.remove_prefix(length);
    }
    if (!seen) return std::nullopt;
    return std::string(text.substr(begin, end - begin));
}

Result<ExportPath> decode_export_path(const nlohmann::json& value) {
    if (!value.is_object()) return Error{"exportPath must be an object"};
    // The Chinese list is checked first, so its error is the one reported when both lists are
    // wrong.
    auto chinese = decode_labels(value, "zh-CN");
    if (!chinese) return Error{chinese.error()};
    auto english = decode_labels(value, "en");
    if (!english) return Error{english.error()};
    return ExportPath{std::move(chinese).value(), std::move(english).value()};
}

std::vector<std::string> issue_body_lines(const DiagnosticsRecord& record, const std::optional<std::string>& description,
                                          const ExportPath& path, bool shortened) {
    auto trimmed = trimmed_description(description);
    // The description is trimmed again here, so a head cut by issue_report_url that ends in spaces
    // loses them, and an empty head shows the placeholder followed by the shortened note.
    std::vector<std::string> lines{
        "## 问题描述 / Description",
        trimmed ? *trimmed : std::string(kDescriptionPlaceholder),
    };
    if (shortened) lines.emplace_back(kDescriptionShortenedNote);
    const auto& f = record.facts;
    std::vector<std::string> rest{
        "",
        "## 环境 / Environment",
        fmt::format("- Quillet v{} ({})", f.app_version, kAppIdentifier),
        fmt::format("- OS: {} {} ({})", f.platform, f.os_version.value_or("unknown"), f.arch),
        fmt::format("- Overlay: {}, whiteboard: {}", overlay_mode_name(record.overlay_mode), record.whiteboard),
        "",
        "## 诊断包 / Diagnostics",
        fmt::format("1. 在 Quillet 中：**{}**，保存 JSON 文件。", export_path_text(true, path.chinese)),
        "2. 在本 Issue 编辑框中 **拖拽该 JSON 文件**（或粘贴）作为附件，再点击 Submit。",
        "",
        fmt::format("1. In Quillet: **{}**, save the JSON file.", export_path_text(false, path.english)),
        "2. **Drag the JSON file** into this issue editor (or paste) as an attachment, then click Submit.",
    };
    lines.insert(lines.end(), rest.begin(), rest.end());
    // Only the number of events goes into the body, and only when there is at least one.
    if (!record.events.empty()) {
        lines.emplace_back("");
        lines.push_back(fmt::format("_Recent events captured: {} (full details in the attached JSON)._", record.events.size()));
    }
    return lines;
}

std::string percent_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    // Works byte by byte, so each byte of a multibyte character becomes its own %XX escape; the
    // output is at most three times the input, which the reserve covers.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~')
            out.push_back(static_cast<char>(c));
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::string issue_report_url(std::string_view title, const DiagnosticsRecord& record, const ExportPath& path) {
    std::string kept_title = encoded_head(title, kMaxIssueTitleBytes);
    auto description = trimmed_description(record.description);
    auto body = [&](const std::optional<std::string>& text, bool shortened) {
        return body_text(issue_body_lines(record, text, path, shortened));
    };
    std::string url = url_for(kept_title, body(description, false));
    if (url.size() <= kMaxIssueUrlBytes) return url;

    if (description) {
        // Room left for the encoded description once everything else, the note included, is in place.
        size_t others = url_for(kept_title, body(std::string("x"), true)).size() - 1;
        // Clamped at zero, so when the other parts alone fill the limit the description is cut to
        // nothing.
        size_t budget = others < kMaxIssueUrlBytes ? kMaxIssueUrlBytes - others : 0;
        url = url_for(kept_title, body(encoded_head(*description, budget), true));
        if (url.size() <= kMaxIssueUrlBytes) return url;
    }
    // Only facts of the system itself (an endless OS name) can get here.
    size_t head = url_for(kept_title, "").size();
    return url_for(kept_title, encoded_head(body(description, false), kMaxIssueUrlBytes - head));
}

}  // namespace quillet
