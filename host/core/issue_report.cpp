#include "issue_report.hpp"

#include <fmt/format.h>

#include "common/utf8.hpp"

namespace quillet {

namespace {

// Decodes the code point at the start of text (well-formed UTF-8 assumed), advancing past it.
char32_t next_code_point(std::string_view& text, size_t& length) {
    auto lead = static_cast<unsigned char>(text[0]);
    length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    if (length > text.size()) length = text.size();
    char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return cp;
}

// The White_Space property of Unicode.
bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string body_text(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

std::string url_for(std::string_view title, const std::string& body) {
    return fmt::format("{}?title={}&body={}", kNewIssueUrl, percent_encode(title), percent_encode(body));
}

}  // namespace

std::optional<std::string> trimmed_description(const std::optional<std::string>& description) {
    if (!description) return std::nullopt;
    std::string_view text = *description;
    size_t begin = 0, end = 0, pos = 0;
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

std::vector<std::string> issue_body_lines(const DiagnosticsRecord& record, const std::optional<std::string>& description,
                                          bool shortened) {
    auto trimmed = trimmed_description(description);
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
        "1. 在 Quillet 中：**设置 → 应用诊断 → 导出日志**，保存 JSON 文件。",
        "2. 在本 Issue 编辑框中 **拖拽该 JSON 文件**（或粘贴）作为附件，再点击 Submit。",
        "",
        "1. In Quillet: **Settings → Diagnostics → Export logs**, save the JSON file.",
        "2. **Drag the JSON file** into this issue editor (or paste) as an attachment, then click Submit.",
    };
    lines.insert(lines.end(), rest.begin(), rest.end());
    if (!record.events.empty()) {
        lines.emplace_back("");
        lines.push_back(fmt::format("_Recent events captured: {} (full details in the attached JSON)._", record.events.size()));
    }
    return lines;
}

std::string percent_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
            c == '~')
            out.push_back(static_cast<char>(c));
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::string issue_report_url(std::string_view title, const DiagnosticsRecord& record) {
    auto description = trimmed_description(record.description);
    std::string url = url_for(title, body_text(issue_body_lines(record, description)));
    if (url.size() <= kMaxIssueUrlBytes || !description) return url;

    // Room left for the encoded description once everything else, the note included, is in place.
    size_t others = url_for(title, body_text(issue_body_lines(record, std::string("x"), true))).size() - 1;
    size_t budget = others < kMaxIssueUrlBytes ? kMaxIssueUrlBytes - others : 0;
    std::string kept;
    std::string_view rest = *description;
    size_t used = 0;
    while (!rest.empty()) {
        size_t length = 0;
        next_code_point(rest, length);
        size_t cost = percent_encode(rest.substr(0, length)).size();
        if (used + cost > budget) break;
        used += cost;
        kept.append(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    return url_for(title, body_text(issue_body_lines(record, kept, true)));
}

}  // namespace quillet
