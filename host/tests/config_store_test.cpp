#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "core/config_store.hpp"
#include "log_capture.hpp"
#include "temp_dir.hpp"

using namespace quillet;
namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_all(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

const char* kValidFile = R"({"shortcuts": {"toggleDrawing": "Alt+1", "clearDrawing": "Alt+2"}, "general": {"theme": "light"}})";

}  // namespace

TEST(ConfigLoad, FallsBackToDefaultsWithTheMatchingLogLine) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file
        std::string log;
    };
    test_support::TempDir dir;
    auto path = dir.path() / "config.json";
    for (const auto& c : std::vector<Case>{Case{"missing", std::nullopt, "info: No config file found, using defaults"},
                          Case{"not_utf8", std::string("{\"a\": \"\xff\xfe\"}"), "info: No config file found, using defaults"},
                          Case{"corrupt", std::string("{\"shortcuts\": 3}"),
                               "warn: Config file corrupted (" + path.string() +
                                   "), using defaults: invalid type: integer `3`, expected struct Shortcuts at line 1 column 15"}}) {
        fs::remove(path);
        if (c.content) write_all(path, *c.content);
        test_support::LogCapture logs;
        EXPECT_EQ(load_config(path), default_config()) << c.name;
        EXPECT_EQ(logs.lines(), std::vector<std::string>{c.log}) << c.name;
        if (c.content) EXPECT_EQ(read_all(path), *c.content) << c.name << ": the file is left untouched";
    }
}

TEST(ConfigLoad, ReadsAndNormalisesAValidFile) {
    test_support::TempDir dir;
    auto path = dir.path() / "config.json";
    write_all(path, R"({"shortcuts": {"toggleDrawing": "Alt+1", "clearDrawing": "Alt+2", "togglePenetration": "Ctrl+Shift+P"},
                        "general": {"angleSnapStep": 0.5, "lineWidths": {"stroke": 4}}})");
    test_support::LogCapture logs;
    auto c = load_config(path);
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"info: Loaded config from " + path.string()});
    EXPECT_EQ(c.shortcuts.toggle_drawing, "Alt+1");
    EXPECT_EQ(c.shortcuts.toggle_penetration, "Ctrl+Shift+X");
    EXPECT_EQ(c.general.angle_snap_step, 15.0);
    EXPECT_EQ(c.general.line_widths.stroke, 3u);
    EXPECT_EQ(c.general.drag_mode, DragMode::Off);
}

TEST(ConfigSave, WritesTheIndentedRecordAndLeavesNoTemporaryFile) {
    test_support::TempDir dir;
    auto path = dir.path() / "nested" / "config.json";
    AppConfig c = default_config();
    c.general.theme = ThemePreference::Light;
    ASSERT_TRUE(save_config(path, c).ok());
    EXPECT_EQ(read_all(path), config_file_text(c));
    EXPECT_EQ(load_config(path), c);
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST(ConfigSave, FailedWriteKeepsThePreviousFileAndLogs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> break_it;
        std::string error;
    };
    for (const auto& c : std::vector<Case>{
             Case{"read_only_file", [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::group_read); },
                  "Permission denied (os error 13)"},
             // The temporary name taken by a directory makes the write itself fail, even for root.
             Case{"write_fails", [](const fs::path& p) { fs::create_directory(fs::path(p) += ".tmp"); },
                  "Is a directory (os error 21)"},
         }) {
        test_support::TempDir dir;
        auto path = dir.path() / "config.json";
        write_all(path, kValidFile);
        c.break_it(path);
        test_support::LogCapture logs;
        auto saved = save_config(path, default_config());
        ASSERT_FALSE(saved.ok()) << c.name;
        EXPECT_EQ(logs.lines(), std::vector<std::string>{"warn: Failed to write config to " + path.string() + ": " + c.error})
            << c.name;
        EXPECT_EQ(read_all(path), kValidFile) << c.name;
    }
}

// A save killed at any moment leaves either the old or the new file, whole.
TEST(ConfigSave, SurvivesTheProcessBeingKilledMidSave) {
    test_support::TempDir dir;
    auto path = dir.path() / "config.json";
    AppConfig big = default_config();
    big.general.locale = std::string(4 << 20, 'x');  // long enough that a write takes a while
    ASSERT_TRUE(save_config(path, default_config()).ok());
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) save_config(path, i % 2 ? big : default_config());
        }
        usleep(std::uniform_int_distribution<int>(2000, 40000)(rng));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        auto text = read_all(path);
        auto parsed = parse_app_config(text);
        ASSERT_TRUE(parsed.ok()) << "round " << round << ": " << parsed.error() << " (" << text.size() << " bytes)";
    }
}
