/*
 * Runs ConfigStore against real files in a temporary folder. A load that cannot use the file
 * returns the default record, logs exactly one line, and leaves the file as it was. A valid file
 * is read and normalised. A save writes the indented text, creates missing folders, and leaves
 * only the file and its lock. Paths in folders of any name appear in log lines as UTF-8. Each test
 * creates a LogCapture just before the call under test, so the lines it checks are only the ones
 * that call logs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "common/path_text.hpp"
#include "config_file_fixture.hpp"
#include "common/utf8.hpp"
#include "folder_names.hpp"
#include "log_capture.hpp"

using namespace quillet;
using namespace quillet::test_support;
namespace fs = std::filesystem;

TEST_F(ConfigFile, LoadFallsBackToDefaultsWithTheMatchingLogLine) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // nothing: no file
        std::string log;
    };
    // The valid file text followed by kMaxConfigFileBytes spaces is still well-formed JSON, so
    // only its size can make the load fail. The expected message quotes that exact size, which is
    // over the limit by the length of kValidFile.
    const std::string too_large = std::string(kValidFile) + std::string(kMaxConfigFileBytes, ' ');
    // A file that is not UTF-8 logs the same info line as a missing file, not a corruption
    // warning.
    for (const auto& c : std::vector<Case>{
             {"missing", nullptr, "info: No config file found, using defaults"},
             {"not_utf8", [](const fs::path& p) { write_all(p, "{\"a\": \"\xff\xfe\"}"); }, "info: No config file found, using defaults"},
             {"corrupt", [](const fs::path& p) { write_all(p, "{\"shortcuts\": 3}"); },
              "warn: Config file corrupted (" + path_text(path()) +
                  "), using defaults: invalid type: integer `3`, expected struct Shortcuts at line 1 column 15"},
             {"too_large", [&](const fs::path& p) { write_all(p, too_large); },
              "warn: Config file unreadable (" + path_text(path()) + "), using defaults: the file has " + std::to_string(too_large.size()) +
                  " bytes, more than the limit of 1048576 bytes"},
         }) {
        // Each case starts with nothing at the path, so a file written by the previous case cannot
        // leak into it.
        fs::remove_all(path());
        if (c.make) c.make(path());
        // Records the bytes before the load so the check below can prove the fallback rewrote
        // nothing; with no file, there is nothing to compare.
        std::string before = fs::is_regular_file(path()) ? read_all(path()) : "";
        test_support::LogCapture logs;
        EXPECT_EQ(store.load(), default_config()) << c.name;
        EXPECT_EQ(logs.lines(), std::vector<std::string>{c.log}) << c.name;
        if (fs::is_regular_file(path())) {
            EXPECT_EQ(read_all(path()), before) << c.name << ": the file is left untouched";
        }
    }
}

// Normalisation changes several values. The legacy Ctrl+Shift+P penetration shortcut becomes
// Ctrl+Shift+X, a snap step of 0.5 becomes 15.0, and a stroke width of 4 becomes 3. The missing
// dragMode becomes Off, while the valid Alt+1 is kept.
TEST_F(ConfigFile, LoadReadsAndNormalisesAValidFile) {
    write_all(path(), R"({"shortcuts": {"toggleDrawing": "Alt+1", "clearDrawing": "Alt+2", "togglePenetration": "Ctrl+Shift+P"},
                        "general": {"angleSnapStep": 0.5, "lineWidths": {"stroke": 4}}})");
    test_support::LogCapture logs;
    auto c = store.load();
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"info: Loaded config from " + path_text(path())});
    EXPECT_EQ(c.shortcuts.toggle_drawing, "Alt+1");
    EXPECT_EQ(c.shortcuts.toggle_penetration, "Ctrl+Shift+X");
    EXPECT_EQ(c.general.angle_snap_step, 15.0);
    EXPECT_EQ(c.general.line_widths.stroke, 3u);
    EXPECT_EQ(c.general.drag_mode, DragMode::Off);
}

TEST(ConfigSave, WritesTheIndentedRecordAndLeavesNoTemporaryFile) {
    test_support::TempDir dir;
    std::unique_ptr<FileStore> file_store = test_support::make_os_file_store();
    FileStore& files = *file_store;
    // The "nested" folder does not exist yet, so the save has to create it.
    ConfigStore store(dir.path() / "nested" / "config.json", files);
    AppConfig c = default_config();
    c.general.theme = ThemePreference::Light;
    ASSERT_TRUE(store.save(c).ok());
    EXPECT_EQ(read_all(store.path()), config_file_text(c));
    EXPECT_EQ(store.load(), c);
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(store.path().parent_path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // A temporary file used while saving would appear here as a third name.
    EXPECT_EQ(names, (std::vector<std::string>{"config.json", "config.json.lock"}));
}

TEST_F(ConfigFile, TheFirstSaveOverAFileThatCouldNotBeReadSaysSo) {
    // The file is one byte over the limit, so the following load marks it unreadable; the load's
    // result itself is not needed.
    write_all(path(), std::string(kMaxConfigFileBytes + 1, ' '));
    store.load();
    test_support::LogCapture logs;
    // Both saves succeed, but only one warning line is expected: the notice about replacing the
    // unreadable file is given by the first save only.
    ASSERT_TRUE(store.save(default_config()).ok());
    ASSERT_TRUE(store.save(default_config()).ok());
    EXPECT_EQ(logs.lines(),
              std::vector<std::string>{"warn: Replaced config file " + path_text(path()) + " that could not be read at start-up"});
    EXPECT_EQ(read_all(path()), config_file_text(default_config()));
}

TEST(ConfigStoreFolders, SavesAndLoadsInAFolderOfAnyNameAndLogsItsPathInUtf8) {
    test_support::TempDir dir;
    std::unique_ptr<FileStore> files = test_support::make_os_file_store();
    for (const char* name : kFolderNames) {
        const auto path = dir.path() / path_from_utf8(name) / "config.json";
        // The folder name exactly as given in UTF-8, plus the native separator and the file name;
        // each log line must contain it verbatim.
        const std::string named = std::string(name) + static_cast<char>(fs::path::preferred_separator) + "config.json";
        ConfigStore store(path, *files);
        AppConfig c = default_config();
        c.general.theme = ThemePreference::Light;
        ASSERT_TRUE(store.save(c).ok()) << name;
        EXPECT_TRUE(fs::is_regular_file(path)) << name;

        test_support::LogCapture logs;
        EXPECT_EQ(store.load(), c) << name;
        // A shortcuts value of the wrong type makes the second load log the corruption warning.
        write_all(path, "{\"shortcuts\": 3}");
        EXPECT_EQ(store.load(), default_config()) << name;
        auto lines = logs.lines();
        ASSERT_EQ(lines.size(), 2u) << name;
        EXPECT_EQ(lines[0], "info: Loaded config from " + path_text(path));
        // rfind from position 0 returning 0 means lines[1] starts with this prefix; the
        // serde-style reason after it is not pinned here.
        EXPECT_EQ(lines[1].rfind("warn: Config file corrupted (" + path_text(path) + "), using defaults: ", 0), 0u) << lines[1];
        for (const auto& line : lines) {
            EXPECT_TRUE(is_valid_utf8(line)) << line;
            EXPECT_NE(line.find(named), std::string::npos) << line;
        }
    }
}
