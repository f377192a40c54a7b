/*
 * Tests the issue report link and the command that opens it. The first test feeds issue_report_url
 * titles, descriptions and system names of extreme sizes. It checks that the link stays within
 * kMaxIssueUrlBytes, starts with the new-issue address, and cuts only an overlong title, on whole
 * characters. The second test builds Diagnostics over a fake save dialog, a file store and a
 * recording opener, then registers its commands. It dispatches open_github_issue_report with or
 * without per-language exportPath labels and checks the export steps written into the opened link,
 * plus the refusal of malformed labels.
 */
#include <gtest/gtest.h>

#include "core/diagnostics.hpp"
#include "core/issue_report.hpp"
#include "platform/fake/fake_opener.hpp"
#include "platform/fake/fake_save_dialog.hpp"
#include "os_file_store.hpp"

using namespace quillet;
using nlohmann::json;

namespace {

// Two language entries, each a list of labels; the second test sends these same labels as
// exportPath in its first case.
const ExportPath kSettingsLabels{{"诊断", "导出日志"}, {"Diagnostics", "Export log"}};

std::string repeated(std::string_view text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

// The encoded title between "?title=" and "&body=".
std::string encoded_title(const std::string& url) {
    // Adding 7, the length of "?title=", puts start on the first encoded title byte; the substring
    // then ends just before "&body=".
    auto start = url.find("?title=") + 7;
    return url.substr(start, url.find("&body=") - start);
}

}  // namespace

TEST(IssueReportAddress, NeverLongerThanTheCapWhateverTheTitle) {
    struct Case {
        const char* name;
        std::string title;
        std::optional<std::string> description;
        std::optional<std::string> os_version;
        bool title_cut;
    };
    const Case cases[] = {
        {"10 kB title", std::string(10'000, 't'), std::nullopt, "Debian", true},
        {"1 MB title with a description", std::string(1 << 20, 't'), "it broke", "Debian", true},
        {"long title and long description", repeated("画", 3000), repeated("abc 画 ", 2000), "Debian", true},
        {"the longest title the tracker takes", repeated("画", 256), repeated("abc 画 ", 2000), "Debian", false},
        {"an endless name of the system", "Bug", "it broke", std::string(20'000, 'o'), false},
    };
    for (const auto& c : cases) {
        DiagnosticsRecord record;
        record.facts = {"2.10.1", "linux", "x86_64", c.os_version};
        record.description = c.description;
        auto url = issue_report_url(c.title, record, kSettingsLabels);
        EXPECT_LE(url.size(), kMaxIssueUrlBytes) << c.name;
        EXPECT_EQ(url.rfind(std::string(kNewIssueUrl) + "?title=", 0), 0u) << c.name;
        auto title = encoded_title(url);
        auto whole = percent_encode(c.title);
        if (c.title_cut) {
            EXPECT_LE(title.size(), kMaxIssueTitleBytes) << c.name;
            // The lower bound allows for whole-character cuts: one "画" is 3 UTF-8 bytes and so 9
            // encoded bytes, so a cut may stop up to 8 bytes short of the cap but not 9.
            EXPECT_GT(title.size(), kMaxIssueTitleBytes - 9) << c.name;
            // rfind(title, 0) == 0 means the whole encoded title begins with the cut one, so
            // characters were only dropped from the end, never altered.
            EXPECT_EQ(whole.rfind(title, 0), 0u) << c.name << ": the head of the title, in whole characters";
        } else {
            EXPECT_EQ(title, whole) << c.name;
        }
        // Only the short system name must leave the environment heading in the link; the
        // 20,000-byte name case asserts nothing about it.
        if (c.os_version == "Debian") EXPECT_NE(url.find(percent_encode("## 环境 / Environment")), std::string::npos) << c.name;
    }
}

TEST(IssueReportCommand, TheExportPathUsesTheLabelsTheViewShows) {
    AppState state;
    FakeSaveDialog dialog;
    auto files = test_support::make_os_file_store();
    RecordingOpener opener;
    Diagnostics diagnostics(DiagnosticsDeps{state, dialog, *files, opener, {"2.10.1", "linux", "x86_64", "Debian"}, std::nullopt});
    CommandCatalogue catalogue;
    diagnostics.add_commands(catalogue);
    // Sends a fixed title and, unless path is null, an exportPath; dump() turns the arguments into
    // the text that dispatch takes.
    auto report = [&](const json& path) {
        json args = {{"title", "Bug"}};
        if (!path.is_null()) args["exportPath"] = path;
        return catalogue.dispatch("settings", "open_github_issue_report", args.dump());
    };

    struct Opened {
        const char* name;
        json path;
        std::vector<std::string> lines;
    };
    const Opened opened[] = {
        {"the view's labels",
         {{"zh-CN", {"诊断", "导出日志"}}, {"en", {"Diagnostics", "Export log"}}},
         {"1. 在 Quillet 中：**设置 → 诊断 → 导出日志**，保存 JSON 文件。",
          "1. In Quillet: **Settings → Diagnostics → Export log**, save the JSON file."}},
        {"no labels: the tray's entry alone",
         nullptr,
         {"1. 在 Quillet 中：**设置**，保存 JSON 文件。", "1. In Quillet: **Settings**, save the JSON file."}},
    };
    for (const auto& c : opened) {
        // Clearing first confines each case's checks to the single link that case opened.
        opener.opened.clear();
        auto result = report(c.path);
        ASSERT_TRUE(result) << c.name << ": " << result.error();
        ASSERT_EQ(opener.opened.size(), 1u) << c.name;
        for (const auto& line : c.lines)
            EXPECT_NE(opener.opened[0].find(percent_encode(line)), std::string::npos) << c.name << ": " << line;
        // Neither case's link may contain this label, which is not among the labels sent; with no
        // labels the step names Settings alone.
        EXPECT_EQ(opener.opened[0].find(percent_encode("应用诊断")), std::string::npos) << c.name;
    }

    struct Refused {
        const char* name;
        json path;
    };
    // Each refused value breaks one rule. exportPath must be an object of lists of non-empty
    // strings. Labels may hold no line break and no more than kMaxExportPathLabelBytes bytes. Five
    // labels in one list are too many.
    const Refused refused[] = {
        {"not an object", "诊断"},
        {"not a list", {{"en", "Diagnostics"}}},
        {"a number", {{"en", {"Diagnostics", 3}}}},
        {"a line break", {{"zh-CN", {"诊断\n## injected"}}}},
        {"an empty label", {{"en", {""}}}},
        {"a long label", {{"en", {std::string(kMaxExportPathLabelBytes + 1, 'x')}}}},
        {"too many labels", {{"en", {"a", "b", "c", "d", "e"}}}},
    };
    for (const auto& c : refused) {
        opener.opened.clear();
        auto result = report(c.path);
        ASSERT_FALSE(result) << c.name;
        // rfind at position 0 tests that the error starts with the fixed text naming the argument
        // and the command.
        EXPECT_EQ(result.error().rfind("invalid args `exportPath` for command `open_github_issue_report`", 0), 0u) << result.error();
        // A refused call must open nothing.
        EXPECT_TRUE(opener.opened.empty()) << c.name;
    }
}
