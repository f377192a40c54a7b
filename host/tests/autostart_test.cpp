/*
 * Tests AutostartSync, which brings the OS autostart registration (a FakeAutostart that records
 * calls and can be told to fail) into agreement with the autoStart setting. When the two still
 * differ after the attempt, it corrects the live config and config.json. A null service stands for
 * a portable copy, where syncing is skipped. The tests also cover the settings commands it adds
 * and the helpers that build and read the desktop entry.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/autostart.hpp"
#include "core/autostart_entry.hpp"
#include "log_capture.hpp"
#include "platform/fake/fake_autostart.hpp"
#include "os_file_store.hpp"
#include "temp_dir.hpp"

using namespace quillet;
using Lines = std::vector<std::string>;

namespace {

class AutostartFixture {
protected:
    // The live state starts with autoStart true, but nothing is written, so saved_auto_start stays
    // nullopt until a sync saves.
    AutostartFixture() {
        AppConfig config;
        config.general.auto_start = true;
        state.set_config(config);
    }
    // The autoStart the file holds, or nullopt when nothing was saved.
    std::optional<bool> saved_auto_start() const {
        if (!std::filesystem::exists(file())) return std::nullopt;
        // On a non-const json a missing key reads as null, and get<bool> then throws, failing the
        // test rather than answering a value.
        return nlohmann::json::parse(test_support::read_text(file()))["general"]["autoStart"].get<bool>();
    }
    std::filesystem::path file() const { return dir.path() / "config.json"; }

    test_support::TempDir dir;
    // Members are built in declaration order: dir must exist before file() is used by store, and
    // file_store before files binds to it.
    std::unique_ptr<FileStore> file_store = test_support::make_os_file_store();
    FileStore& files = *file_store;
    ConfigStore store{file(), files};
    AppState state;
    FakeAutostart service;
};

// desired is the argument to sync, registered the fake's starting state, and configured the live
// autoStart. The three error texts make enable, disable or is_enabled fail.
struct SyncCase {
    const char* name;
    bool desired;
    bool registered;
    bool configured;
    std::string enable_error, disable_error, query_error;
    Lines calls;
    bool registered_after;
    std::optional<bool> saved;  // what config.json then holds (nullopt: not written)
    Lines log;
};

// Every case queries first. Only a mismatch with desired leads to enable or disable and then a
// second query for the real outcome. For "registration refused", enable fails, the second query
// answers false, and the configured true is then saved as false. The next-to-last case already
// holds false, so nothing is written.
const SyncCase kSyncCases[] = {
    {"wanted and missing: registered", true, false, true, "", "", "", {"is_enabled", "enable", "is_enabled"}, true, std::nullopt, {}},
    {"wanted and there: left alone", true, true, true, "", "", "", {"is_enabled"}, true, std::nullopt, {}},
    {"unwanted and there: removed", false, true, false, "", "", "", {"is_enabled", "disable", "is_enabled"}, false, std::nullopt, {}},
    {"unwanted and missing: left alone", false, false, false, "", "", "", {"is_enabled"}, false, std::nullopt, {}},
    {"registration refused: the configuration takes the real state",
     true,
     false,
     true,
     "policy forbids it",
     "",
     "",
     {"is_enabled", "enable", "is_enabled"},
     false,
     false,
     {"warn: Failed to enable autostart: policy forbids it",
      "info: Autostart preference true diverged from OS state false; updating config"}},
    {"removal refused: the configuration takes the real state",
     false,
     true,
     false,
     "",
     "read-only folder",
     "",
     {"is_enabled", "disable", "is_enabled"},
     true,
     true,
     {"warn: Failed to disable autostart: read-only folder",
      "info: Autostart preference false diverged from OS state true; updating config"}},
    {"refused, configuration already at the real state: nothing saved",
     true,
     false,
     false,
     "policy forbids it",
     "",
     "",
     {"is_enabled", "enable", "is_enabled"},
     false,
     std::nullopt,
     {"warn: Failed to enable autostart: policy forbids it"}},
    {"state unreadable counts as not registered",
     false,
     true,
     true,
     "",
     "",
     "I/O error",
     {"is_enabled"},
     true,
     std::nullopt,
     {"warn: Failed to read autostart state: I/O error"}},
};

class SyncTable : public AutostartFixture, public ::testing::TestWithParam<SyncCase> {};

TEST_P(SyncTable, KeepsListAndConfigurationInAgreement) {
    const auto& c = GetParam();
    test_support::LogCapture log;
    service.enabled = c.registered;
    service.enable_error = c.enable_error;
    service.disable_error = c.disable_error;
    service.query_error = c.query_error;
    state.with_config([&](AppConfig& live) { live.general.auto_start = c.configured; });
    // A pointer to the fake means an installed copy; the portable test passes nullptr instead.
    AutostartSync sync(&service, state, store);

    sync.sync(c.desired);

    EXPECT_EQ(service.calls, c.calls);
    EXPECT_EQ(service.enabled, c.registered_after);
    EXPECT_EQ(saved_auto_start(), c.saved);
    // The live value ends at whatever was saved, or stays at configured when nothing was written.
    EXPECT_EQ(state.config().general.auto_start, c.saved.value_or(c.configured));
    EXPECT_EQ(log.lines(), c.log);
}

INSTANTIATE_TEST_SUITE_P(Autostart, SyncTable, ::testing::ValuesIn(kSyncCases), [](const auto& info) {
    std::string name;
    // gtest accepts only letters, digits and underscores in parameter names. The cast keeps
    // isalnum defined for bytes above 127.
    for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

class AutostartTest : public AutostartFixture, public ::testing::Test {};

// Both sync and general_saved log and return, so the message appears twice, no file is written and
// the service sees no call.
TEST_F(AutostartTest, PortableCopyNeitherRegistersNorChangesTheConfiguration) {
    test_support::LogCapture log;
    AutostartSync sync(nullptr, state, store);
    sync.sync(true);
    sync.general_saved(GeneralConfig{});
    EXPECT_EQ(log.lines(), (Lines{"info: Portable mode: skipping autostart sync", "info: Portable mode: skipping autostart sync"}));
    EXPECT_EQ(saved_auto_start(), std::nullopt);
    EXPECT_TRUE(service.calls.empty());
}

// general_saved syncs the registration with the record it is handed, in both directions.
TEST_F(AutostartTest, SavingTheGeneralRecordSynchronisesWithItsValue) {
    AutostartSync sync(&service, state, store);
    GeneralConfig general;
    general.auto_start = true;
    sync.general_saved(general);
    EXPECT_TRUE(service.enabled);
    general.auto_start = false;
    sync.general_saved(general);
    EXPECT_FALSE(service.enabled);
}

// supports_autostart reports whether a service exists. is_autostart_enabled answers null when the
// query fails or the copy is portable. set_autostart_enabled answers null on success, the
// service's error on refusal, and a fixed text when portable.
TEST_F(AutostartTest, CommandsAnswerForTheListOrForAPortableCopy) {
    struct Case {
        const char* name;
        bool portable;
        std::string query_error, enable_error;
        const char* command;
        const char* args;
        std::string result;  // the answer as JSON text, or "error: ..." for a failure
        bool enabled_after;
    };
    for (const auto& c : std::vector<Case>{
             {"supported when installed", false, "", "", "supports_autostart", "{}", "true", false},
             {"unsupported when portable", true, "", "", "supports_autostart", "{}", "false", false},
             {"asks the list", false, "", "", "is_autostart_enabled", "{}", "false", false},
             {"cannot tell: null", false, "I/O error", "", "is_autostart_enabled", "{}", "null", false},
             {"portable cannot tell: null", true, "", "", "is_autostart_enabled", "{}", "null", false},
             {"enables", false, "", "", "set_autostart_enabled", R"({"enabled":true})", "null", true},
             {"enabling refused", false, "", "policy forbids it", "set_autostart_enabled", R"({"enabled":true})",
              "error: policy forbids it", false},
             {"portable refuses", true, "", "", "set_autostart_enabled", R"({"enabled":true})",
              "error: autostart is not available in portable mode", false},
         }) {
        // A fresh fake per case, so calls and the enabled flag never carry over from the previous
        // case.
        FakeAutostart fake;
        fake.query_error = c.query_error;
        fake.enable_error = c.enable_error;
        AutostartSync sync(c.portable ? nullptr : &fake, state, store);
        CommandCatalogue catalogue;
        sync.add_commands(catalogue);
        auto answer = catalogue.dispatch("settings", c.command, c.args);
        // Success is compared as compact JSON text and failure as "error: " plus the message, so
        // one string field covers both outcomes.
        EXPECT_EQ(answer ? answer.value().dump() : "error: " + answer.error(), c.result) << c.name;
        EXPECT_EQ(fake.enabled, c.enabled_after) << c.name;
    }
}

// In these cases the path is wrapped in double quotes, and a quote, dollar or backtick gets a
// backslash. Backslashes then come out doubled once more, so one becomes four, and % becomes %%. A
// real newline or tab turns into a two-character escape, and non-ASCII bytes pass unchanged.
TEST(AutostartEntryTest, ExecArgumentIsQuotedAndEscapedTwice) {
    struct Case {
        std::string path;
        std::string exec;
    };
    for (const auto& c : std::vector<Case>{
             {"/usr/bin/quillet", R"("/usr/bin/quillet")"},
             {"/opt/My Apps/quillet", R"("/opt/My Apps/quillet")"},
             {"/opt/100%/quillet", R"("/opt/100%%/quillet")"},
             {"/opt/a\"b/quillet", R"("/opt/a\\"b/quillet")"},
             {"/opt/$HOME/`x`", R"("/opt/\\$HOME/\\`x\\`")"},
             {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
             {"/opt/new\nline\ttab", R"("/opt/new\nline\ttab")"},
             {"/opt/简体/quillet", R"("/opt/简体/quillet")"},
         })
        EXPECT_EQ(desktop_exec_argument(c.path), c.exec) << c.path;
}

// Only Hidden=true or X-GNOME-Autostart-enabled=false inside the [Desktop Entry] group switch an
// entry off. Spaces around = and CRLF endings are tolerated. The same key under another group or
// in a comment does not count, and empty text is in force.
TEST(AutostartEntryTest, EntryIsInForceUnlessTheDesktopSwitchedItOff) {
    struct Case {
        const char* text;
        bool in_force;
    };
    for (const auto& c : std::vector<Case>{
             {"[Desktop Entry]\nType=Application\nExec=quillet\n", true},
             {"[Desktop Entry]\nHidden=true\n", false},
             {"[Desktop Entry]\nHidden = true\r\n", false},
             {"[Desktop Entry]\nHidden=false\n", true},
             {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
             {"[Desktop Entry]\nExec=quillet\n[Desktop Action x]\nHidden=true\n", true},
             {"# Hidden=true\n[Desktop Entry]\nExec=quillet", true},
             {"", true},
         })
        EXPECT_EQ(autostart_entry_in_force(c.text), c.in_force) << c.text;
}

}  // namespace
