/*
 * Tests the diagnostics feature from event decoding through to the exported file and the
 * issue-report link. The pure functions are checked first: event decoding, time and file-name
 * formatting, the record's JSON layout, the os-release parse, log-tail reading and the issue body
 * and URL. The fixture then builds a Diagnostics on a fake save dialog, a real OS file store, a
 * recording opener and a fixed clock. It registers its commands in a CommandCatalogue, and each
 * command test sends its arguments as JSON text under the "settings" caller, the way the view
 * does.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/path_text.hpp"
#include "core/diagnostic_event.hpp"
#include "core/diagnostics.hpp"
#include "core/issue_report.hpp"
#include "core/log_tail.hpp"
#include "common/utf8.hpp"
#include "folder_names.hpp"
#include "log_capture.hpp"
#include "platform/fake/fake_opener.hpp"
#include "platform/fake/fake_save_dialog.hpp"
#include "os_file_store.hpp"
#include "temp_dir.hpp"

using namespace quillet;
using nlohmann::json;
using quillet::test_support::TempDir;

namespace {

// Fixed facts that the issue-body test expects verbatim: the version, platform, arch and OS
// version appear as "- Quillet v2.10.1" and "- OS: linux ... (x86_64)".
SystemFacts facts() { return {"2.10.1", "linux", "x86_64", "Debian GNU/Linux 12 (bookworm)"}; }

// 2025-03-07T10:20:30.750Z
std::chrono::system_clock::time_point fixed_time() {
    // The milliseconds carry a 750 ms fraction, so format_exported_at must drop it rather than
    // round: the record shows ":30Z", not ":31Z".
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1741342830750));
}

// The settings view's labels on the way to the export, as its catalogue has them.
const ExportPath kSettingsLabels{{"诊断", "导出日志"}, {"Diagnostics", "Export log"}};

// Binary mode writes "\r\n" and invalid UTF-8 bytes unchanged, and the temporary stream is closed
// by the end of the statement, so the file is complete before it is read.
void write_file(const std::filesystem::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each test gets a fresh temporary folder, journal, dialog and opener, so answers, requests and
// opened URLs never carry over between tests.
struct DiagnosticsFixture : ::testing::Test {
    TempDir dir;
    AppState state;
    FakeSaveDialog dialog;
    // file_store must be declared before files, because members are initialised in declaration
    // order and files binds to the object it owns.
    std::unique_ptr<FileStore> file_store = test_support::make_os_file_store();
    FileStore& files = *file_store;
    RecordingOpener opener;
    CommandCatalogue catalogue;
    // Built in SetUp rather than in place, so the temporary folder and its logs folder exist
    // first.
    std::unique_ptr<Diagnostics> diagnostics;

    void SetUp() override {
        // The export tests write their log files into this folder, which the Diagnostics reads its
        // log tail from.
        std::filesystem::create_directory(dir.path() / "logs");
        // fixed_time is passed as the clock, so exportedAt and the proposed file name are the same
        // in every run.
        diagnostics =
            std::make_unique<Diagnostics>(DiagnosticsDeps{state, dialog, files, opener, facts(), dir.path() / "logs", fixed_time});
        diagnostics->add_commands(catalogue);
    }
    // Arguments go out as JSON text, so the command's own parsing and validation run exactly as
    // they do for the view.
    Result<nlohmann::ordered_json> call(const std::string& name, const json& args) {
        return catalogue.dispatch("settings", name, args.dump());
    }
};

}  // namespace

// Decodes one event object with the keys ts, level, category, message and an optional detail, then
// checks each bad variant for an error naming the problem.
TEST(DiagnosticEventDecoding, AcceptsTheFiveKeysAndRefusesBadRecords) {
    json good = {{"ts", 1}, {"level", "warn"}, {"category", "action"}, {"message", "undo"}, {"detail", {{"n", 2}}}};
    auto decoded = decode_diagnostic_event(good);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded.value().detail, (json{{"n", 2}}));
    auto without_detail = good;
    without_detail.erase("detail");
    // With no detail key the decoded detail is an empty optional, not a JSON null.
    EXPECT_FALSE(decode_diagnostic_event(without_detail).value().detail);

    struct Case {
        const char* name;
        json change;  // merged into the good record; null removes the key
        const char* error_part;
    };
    const Case cases[] = {
        {"ts missing", {{"ts", nullptr}}, "missing key ts"},
        {"message missing", {{"message", nullptr}}, "missing key message"},
        {"ts negative", {{"ts", -5}}, "ts must be an unsigned integer"},
        {"ts a string", {{"ts", "1"}}, "ts must be an unsigned integer"},
        {"ts fractional", {{"ts", 1.5}}, "ts must be an unsigned integer"},
        {"level unknown", {{"level", "debug"}}, "level must be"},
        {"category a number", {{"category", 3}}, "category must be a string"},
        {"message not UTF-8", {{"message", std::string("bad \xC3\x28 byte")}}, "message is not valid UTF-8"},
        {"detail with text not UTF-8", {{"detail", {{"k", std::string("\xFF")}}}}, "detail holds text that is not valid UTF-8"},
        {"detail of 10 MB", {{"detail", std::string(10 * 1024 * 1024, 'x')}}, "detail has"},
        {"message too long", {{"message", std::string(kMaxEventTextBytes + 1, 'm')}}, "message has"},
    };
    // Each case starts from the good record and changes only the listed keys, so the single fault
    // under test is the only reason for the error.
    for (const auto& c : cases) {
        json event = good;
        for (const auto& [key, value] : c.change.items()) {
            if (value.is_null())
                event.erase(key);
            else
                event[key] = value;
        }
        auto result = decode_diagnostic_event(event);
        ASSERT_FALSE(result) << c.name;
        // Only a fragment of the message is matched, so the exact wording may change while the
        // named key or limit stays.
        EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.name << ": " << result.error();
    }
}

// Only the first call is well formed. The rejected calls must add nothing, so the journal ends
// with the single event whose ts is 1.
TEST_F(DiagnosticsFixture, BadEventsLeaveTheJournalUnchanged) {
    ASSERT_TRUE(call("append_diagnostic_event", {{"event", {{"ts", 1}, {"level", "info"}, {"category", "a"}, {"message", "b"}}}}));
    EXPECT_FALSE(call("append_diagnostic_event", {{"event", {{"ts", 2}, {"level", "info"}, {"category", "a"}}}}));
    EXPECT_FALSE(call("append_diagnostic_event", {{"event", "not an object"}}));
    // The event key is missing altogether, not just malformed.
    EXPECT_FALSE(call("append_diagnostic_event", json::object()));
    // Invalid UTF-8 in the argument text itself never reaches the journal either.
    EXPECT_FALSE(catalogue.dispatch("settings", "append_diagnostic_event",
                                    "{\"event\":{\"ts\":3,\"level\":\"info\",\"category\":\"a\",\"message\":\"\xC3\x28\"}}"));
    // entries() is read after all the calls, so a partly appended bad event would show up here as
    // an extra entry.
    auto entries = state.journal.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ts, 1u);
}

TEST(DiagnosticsRecord, TimeAndProposedFileName) {
    EXPECT_EQ(format_exported_at(fixed_time()), "2025-03-07T10:20:30Z");
    // The default time point is the Unix epoch, which shows the formatting is in UTC.
    EXPECT_EQ(format_exported_at(std::chrono::system_clock::time_point{}), "1970-01-01T00:00:00Z");
    // The colons of the time become hyphens in the proposed name, so "10:20:30Z" turns into
    // "10-20-30Z".
    EXPECT_EQ(diagnostics_file_name("2025-03-07T10:20:30Z"), "quillet-diagnostics-2025-03-07T10-20-30Z.json");
    auto request = diagnostics_save_request("2025-03-07T10:20:30Z");
    EXPECT_EQ(request.title, "Quillet Diagnostics");
    EXPECT_EQ(request.filter_name, "JSON");
    EXPECT_EQ(request.extension, "json");
}

// The exported object must keep its keys in a fixed order, and the events must keep their given
// order, oldest first.
TEST(DiagnosticsRecord, KeysInTheirOrderAndEventsOldestFirst) {
    DiagnosticsRecord record;
    record.exported_at = "2025-03-07T10:20:30Z";
    record.facts = facts();
    // An unknown OS version is written as JSON null rather than left out, so the key order stays
    // the same.
    record.facts.os_version.reset();
    record.overlay_mode = OverlayMode::Penetration;
    record.whiteboard = true;
    record.config = default_config();
    record.config.general.locale = "zh-CN";
    // The first event has no detail, and its dump below has no detail key, whereas the second
    // keeps its detail object.
    record.events = {{5, "info", "session", "first", std::nullopt}, {6, "error", "action", "second", json{{"k", 1}}}};
    auto out = diagnostics_json(record);
    std::vector<std::string> keys;
    // The key order can only be compared because the returned JSON keeps its keys in insertion
    // order.
    for (const auto& [key, value] : out.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"exportedAt", "appVersion", "appIdentifier", "platform", "arch", "osVersion", "locale",
                                              "overlayMode", "whiteboardMode", "config", "description", "frontendEvents", "logTail"}));
    EXPECT_EQ(out["appIdentifier"], "com.quillet.app");
    EXPECT_TRUE(out["osVersion"].is_null());
    EXPECT_EQ(out["locale"], "zh-CN");
    EXPECT_EQ(out["overlayMode"], "penetration");
    EXPECT_TRUE(out["description"].is_null());
    EXPECT_EQ(out["frontendEvents"].dump(), R"([{"ts":5,"level":"info","category":"session","message":"first"},)"
                                            R"({"ts":6,"level":"error","category":"action","message":"second","detail":{"k":1}}])");
}

// The parser takes the PRETTY_NAME value from double or single quotes, undoes backslash escapes,
// drops a trailing "\r", and gives nullopt when the key is absent.
TEST(DiagnosticsRecord, PrettyNameOfOsRelease) {
    EXPECT_EQ(os_release_pretty_name("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(os_release_pretty_name("PRETTY_NAME='Arch Linux'"), "Arch Linux");
    EXPECT_EQ(os_release_pretty_name("PRETTY_NAME=\"Say \\\"hi\\\"\"\r\n"), "Say \"hi\"");
    EXPECT_EQ(os_release_pretty_name("NAME=Debian\n"), std::nullopt);
}

// Files no larger than kLogTailBytes come back whole. From longer files only the last
// kLogTailBytes are kept, starting at the first whole line, and invalid UTF-8 comes back replaced.
TEST(LogTail, KeepsTheLast96KiBFromAWholeLine) {
    TempDir dir;
    std::string line(99, 'a');
    line += '\n';  // 100 bytes a line
    std::string long_log;
    while (long_log.size() < 200 * 1024) long_log += line;  // 204800 bytes: the cut falls inside a line
    std::string exact(kLogTailBytes, 'b');
    // The exact-size file holds a line break, so a tail cut at a line boundary would lose its
    // first 101 bytes; at exactly kLogTailBytes the file must come back whole.
    exact[100] = '\n';

    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"short file whole", "one\ntwo\n", "one\ntwo\n"},
        {"exactly 96 KiB whole", exact, exact},
        {"longer file from the line after the cut", long_log, long_log.substr(((long_log.size() - kLogTailBytes) / 100 + 1) * 100)},
        {"invalid UTF-8 replaced", "ok \xC3\x28 \xFF end\n", "ok \xEF\xBF\xBD( \xEF\xBF\xBD end\n"},
    };
    for (const auto& c : cases) {
        // Every case rewrites the same dated file, so no case depends on the one before it.
        write_file(dir.path() / "quillet.log.2025-01-01", c.bytes);
        EXPECT_EQ(read_log_tail(dir.path(), fixed_time()), c.expected) << c.name;
    }
}

// The newest log is chosen by the date in its file name. The older file is given the later
// modification time, so choosing by time would return "old\n".
TEST(LogTail, TheLatestDatedLogFileNotItsModificationTime) {
    TempDir dir;
    // An empty folder and a folder that does not exist both give an empty tail rather than an
    // error.
    EXPECT_EQ(read_log_tail(dir.path(), fixed_time()), "");
    EXPECT_EQ(read_log_tail(dir.path() / "missing", fixed_time()), "");
    write_file(dir.path() / "quillet.log.2025-01-01", "old\n");
    write_file(dir.path() / "quillet.log.2025-01-02", "new\n");
    std::filesystem::last_write_time(dir.path() / "quillet.log.2025-01-01",
                                     std::filesystem::last_write_time(dir.path() / "quillet.log.2025-01-02") + std::chrono::hours(1));
    EXPECT_EQ(read_log_tail(dir.path(), fixed_time()), "new\n");
}

// Each description variant is followed by the same environment and export steps. A missing OS
// version shows as "unknown", and a line counting events is added only when the record holds any.
TEST(IssueReport, BodyLinesForEachDescription) {
    DiagnosticsRecord record;
    record.facts = facts();
    const std::vector<std::string> environment_and_steps{
        "",
        "## 环境 / Environment",
        "- Quillet v2.10.1 (com.quillet.app)",
        "- OS: linux Debian GNU/Linux 12 (bookworm) (x86_64)",
        "- Overlay: hidden, whiteboard: false",
        "",
        "## 诊断包 / Diagnostics",
        "1. 在 Quillet 中：**设置 → 诊断 → 导出日志**，保存 JSON 文件。",
        "2. 在本 Issue 编辑框中 **拖拽该 JSON 文件**（或粘贴）作为附件，再点击 Submit。",
        "",
        "1. In Quillet: **Settings → Diagnostics → Export log**, save the JSON file.",
        "2. **Drag the JSON file** into this issue editor (or paste) as an attachment, then click Submit.",
    };
    struct Case {
        const char* name;
        std::optional<std::string> description;
        std::string shown;
    };
    // Whitespace is trimmed at both ends, including the ideographic space and the no-break space,
    // and an all-blank description shows the placeholder just as a missing one does.
    const Case cases[] = {
        {"null", std::nullopt, std::string(kDescriptionPlaceholder)},
        {"blank", " \t\n\u3000 ", std::string(kDescriptionPlaceholder)},
        {"given", "\u00a0 It crashes\nwhen I draw  ", "It crashes\nwhen I draw"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected{"## 问题描述 / Description", c.shown};
        expected.insert(expected.end(), environment_and_steps.begin(), environment_and_steps.end());
        EXPECT_EQ(issue_body_lines(record, c.description, kSettingsLabels), expected) << c.name;
    }

    // With three events, a blank line and then the count line follow the export steps.
    record.events.resize(3);
    auto lines = issue_body_lines(record, std::nullopt, kSettingsLabels);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), "_Recent events captured: 3 (full details in the attached JSON)._");
    record.facts.os_version.reset();
    // Index 5 is the OS line: the two description lines, a blank, the heading and the version line
    // come first.
    EXPECT_EQ(issue_body_lines(record, std::nullopt, kSettingsLabels)[5], "- OS: linux unknown (x86_64)");
}

// The title and body are percent-encoded into the new-issue URL. When the URL would be too long,
// the description is shortened and a note is added, and the environment section is kept.
TEST(IssueReport, UrlEncodesTitleAndBodyAndShortensLongDescriptions) {
    DiagnosticsRecord record;
    record.facts = facts();
    record.description = "a b&c";
    auto url = issue_report_url("Bug: 画", record, kSettingsLabels);
    // rfind with position 0 tests for a prefix, here the encoded title followed by the body
    // parameter.
    EXPECT_EQ(url.rfind("https://github.com/quillet-app/quillet/issues/new?title=Bug%3A%20%E7%94%BB&body=", 0), 0u) << url;
    // The space and the ampersand are encoded, and the description is followed by the encoded
    // blank line.
    EXPECT_NE(url.find("a%20b%26c%0A%0A"), std::string::npos);

    record.description.emplace();
    // Each repeat is 8 bytes raw and 18 once encoded ("abc", "%20", the nine-character encoded
    // ideograph, "%20"), so 2000 repeats give about 36000 encoded bytes, far over the limit.
    for (int i = 0; i < 2000; ++i) *record.description += "abc 画 ";
    url = issue_report_url("Bug", record, kSettingsLabels);
    EXPECT_LE(url.size(), kMaxIssueUrlBytes);
    // Shortening must use nearly all of the allowed length, not cut far below it.
    EXPECT_GT(url.size(), kMaxIssueUrlBytes - 20);
    EXPECT_NE(url.find(percent_encode(kDescriptionShortenedNote)), std::string::npos);
    EXPECT_NE(url.find(percent_encode("## 环境 / Environment")), std::string::npos);
}

// The dialog is answered with a file in a folder that does not exist yet. The export must create
// the folder, write pretty JSON there, return the path, keep the 500 newest events and leave no
// other files behind.
TEST_F(DiagnosticsFixture, ExportWritesTheRecordWhereTheUserChose) {
    // Of these 600 events, the export keeps 100 to 599 (see below), so it holds the newest 500.
    for (int i = 0; i < 600; ++i) state.journal.append({static_cast<uint64_t>(i), "info", "test", std::to_string(i), std::nullopt});
    write_file(dir.path() / "logs" / "quillet.log.2025-03-07", "line one\n");
    auto target = dir.path() / "new folder" / "export.json";
    dialog.answer = std::optional<std::filesystem::path>(target);

    // A null description is accepted and written as null.
    auto result = call("export_diagnostics", {{"description", nullptr}});
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result.value(), path_text(target));
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].proposed_name, "quillet-diagnostics-2025-03-07T10-20-30Z.json");
    auto text = test_support::read_text(target);
    // Checks the start of the text: two-space indentation with exportedAt as the first key.
    EXPECT_EQ(text.rfind("{\n  \"exportedAt\": \"2025-03-07T10:20:30Z\",\n  \"appVersion\"", 0), 0u) << text.substr(0, 80);
    auto written = json::parse(text);
    EXPECT_TRUE(written["description"].is_null());
    ASSERT_EQ(written["frontendEvents"].size(), 500u);
    EXPECT_EQ(written["frontendEvents"][0]["message"], "100");
    EXPECT_EQ(written["frontendEvents"][499]["message"], "599");
    EXPECT_EQ(written["logTail"], "line one\n");
    // Exactly one entry in the folder means no temporary or partial file was left beside the
    // export.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()), {}), 1);
}

// For each folder name, the answer, the written file and the log line must all hold the path as
// valid UTF-8.
TEST_F(DiagnosticsFixture, ExportIntoAFolderOfAnyNameAnswersItsPathAsUtf8) {
    for (const char* name : test_support::kFolderNames) {
        // The log folder and the chosen file both in the named folder.
        const auto folder = dir.path() / path_from_utf8(name);
        std::filesystem::create_directories(folder / "logs");
        write_file(folder / "logs" / "quillet.log.2025-03-07", "line one\n");
        // A separate Diagnostics and catalogue for each folder, so its log folder is the one
        // inside that named folder.
        Diagnostics named(DiagnosticsDeps{state, dialog, files, opener, facts(), folder / "logs", fixed_time});
        CommandCatalogue commands;
        named.add_commands(commands);
        const auto target = folder / "export.json";
        dialog.answer = std::optional<std::filesystem::path>(target);

        // LogCapture collects the log lines written during this export only.
        test_support::LogCapture logs;
        auto result = commands.dispatch("settings", "export_diagnostics", json::object().dump());
        ASSERT_TRUE(result) << name << ": " << result.error();
        EXPECT_EQ(result.value(), path_text(target));
        // What the view receives: strict serialisation fails on text that is not UTF-8.
        std::string answer;
        // dump() throws on strings that are not valid UTF-8, so passing here shows the returned
        // path text is valid UTF-8.
        EXPECT_NO_THROW(answer = result.value().dump()) << name;
        EXPECT_NE(answer.find(name), std::string::npos) << answer;
        EXPECT_EQ(json::parse(test_support::read_text(target))["logTail"], "line one\n") << name;
        // Exactly one line is expected: the info line naming the written path.
        ASSERT_EQ(logs.lines().size(), 1u) << name;
        EXPECT_EQ(logs.lines()[0], "info: Exported diagnostics to " + path_text(target));
        EXPECT_TRUE(is_valid_utf8(logs.lines()[0])) << name;
    }
}

// The dialog has no answer here, so the export counts as cancelled and yields JSON null, not an
// error.
TEST_F(DiagnosticsFixture, CancelledOrUnwritableExports) {
    auto cancelled = call("export_diagnostics", {{"description", "x"}});
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled.value().is_null());

    // A folder that cannot be made: its parent is a file.
    write_file(dir.path() / "plain-file", "x");
    dialog.answer = std::optional<std::filesystem::path>(dir.path() / "plain-file" / "export.json");
    auto failed = call("export_diagnostics", json::object());
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("os error"), std::string::npos) << failed.error();
}

// Writing into a folder without write permission must fail with the OS message and leave the
// folder empty.
TEST_F(DiagnosticsFixture, ExportIntoAReadOnlyFolderLeavesNothingBehind) {
    auto locked = dir.path() / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    dialog.answer = std::optional<std::filesystem::path>(locked / "export.json");
    auto refused = call("export_diagnostics", json::object());
    // Where permissions do not stop the write, the test cannot check anything, so it is skipped.
    if (refused) GTEST_SKIP() << "read-only folders do not stop this user (root) or this system (Windows)";
    EXPECT_NE(refused.error().find("Permission denied"), std::string::npos) << refused.error();
    EXPECT_TRUE(std::filesystem::is_empty(locked));
}

// The URL reaches the opener unchanged. The blank description shows as the placeholder, one
// recorded event gives a count of 1, and an opener error is returned as it is.
TEST_F(DiagnosticsFixture, IssueReportGoesToTheOpener) {
    state.journal.record("session", "toggle drawing requested");
    ASSERT_TRUE(call("open_github_issue_report", {{"title", "Bug report"}, {"description", "  "}}));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].rfind("https://github.com/quillet-app/quillet/issues/new?title=Bug%20report&body=", 0), 0u);
    EXPECT_NE(opener.opened[0].find(percent_encode(kDescriptionPlaceholder)), std::string::npos);
    EXPECT_NE(opener.opened[0].find("Recent%20events%20captured%3A%201%20"), std::string::npos);

    opener.result = Error{"no application could open it"};
    auto failed = call("open_github_issue_report", {{"title", "Bug"}});
    ASSERT_FALSE(failed);
    // The opener's error text is passed back word for word.
    EXPECT_EQ(failed.error(), "no application could open it");
}
