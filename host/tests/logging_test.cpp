/*
 * Checks the logging setup: how a filter string picks the level for this program's own target, the
 * daily file name built from a date, the colour switch, failure when the log folder cannot be
 * made, how toolkit messages map to levels and reach the file even when sent before logging
 * starts, and that the file opens in folders with unusual names and writes them as UTF-8. Tests
 * that start logging save the default spdlog logger first and put it back after
 * shutdown_logging().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <spdlog/spdlog.h>
#include <string>
#include <vector>

#include "common/path_text.hpp"
#include "core/logging.hpp"
#include "common/utf8.hpp"
#include "folder_names.hpp"
#include "temp_dir.hpp"

using namespace quillet;

// A bare level sets the level, and a "quillet=" entry overrides it, so "error,quillet=trace" gives
// trace. Entries for other targets are ignored, leaving info ("other=debug"). "warning" is read as
// warn, and spaces around entries are trimmed. An empty string, an unknown word, an empty level or
// target, or an empty entry between commas gives no level at all.
TEST(LogLevelFilter, ValidValuesSetOurLevelAndInvalidOnesFallBack) {
    using L = spdlog::level::level_enum;
    struct Case {
        const char* value;
        std::optional<L> level;
    };
    for (auto [value, level] : std::vector<Case>{
             {"debug", L::debug},
             {"quillet=warn", L::warn},
             {"error,quillet=trace", L::trace},
             {"other=debug", L::info},
             {"warning", L::warn},
             {" info , other=off ", L::info},
             {"", std::nullopt},
             {"loud", std::nullopt},
             {"quillet=", std::nullopt},
             {"=debug", std::nullopt},
             {"debug,,info", std::nullopt},
         }) {
        // The quotes make an empty or space-padded input visible in a failure message.
        EXPECT_EQ(parse_level_filter(value), level) << '"' << value << '"';
    }
}

TEST(LogFileName, IsThePrefixADotAndTheDate) {
    std::tm d{};
    // tm_year counts from 1900 and tm_mon from 0, so this is January 2026; month and day come out
    // padded to two digits.
    d.tm_year = 2026 - 1900;
    d.tm_mon = 0;
    d.tm_mday = 5;
    EXPECT_EQ(daily_log_file_name(d), "quillet.log.2026-01-05");
}

TEST(LogColour, OffOnlyForANonEmptyNoColor) {
    // An unset variable (null) and an empty one both keep colour; any non-empty value such as "1"
    // turns it off.
    EXPECT_TRUE(stdout_colour_enabled(nullptr));
    EXPECT_TRUE(stdout_colour_enabled(""));
    EXPECT_FALSE(stdout_colour_enabled("1"));
}

TEST(LogInit, FailsWhenTheFileCannotBeCreated) {
    test_support::TempDir dir;
    // A regular file takes the name the log folder needs, so the log file cannot be created there
    // and init_logging must report it through its result.
    std::ofstream(dir.path() / "logs") << "not a folder";
    EXPECT_FALSE(init_logging(LoggingOptions{dir.path() / "logs", std::nullopt, false}).ok());
}

// The level depends on the text as well as the severity: only the XDG_RUNTIME_DIR-not-set warning
// drops to debug, while the runtime-directory permissions warning stays warn. Info and debug
// chatter becomes debug, and critical becomes err.
TEST(ToolkitMessages, ChatterIsDebugWarningsStayWarnings) {
    using L = spdlog::level::level_enum;
    using S = ToolkitSeverity;
    struct Case {
        S severity;
        const char* message;
        L level;
    };
    for (const auto& c : std::vector<Case>{
             {S::Info, "\n\nGL Type: disabled\nSurface Type: OpenGL", L::debug},
             {S::Debug, "anything", L::debug},
             {S::Warning, "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", L::debug},
             {S::Warning, "QStandardPaths: wrong permissions on runtime directory /tmp/runtime-root", L::warn},
             {S::Warning, "Release of profile requested but WebEnginePage still not deleted", L::warn},
             {S::Critical, "Uncaught TypeError", L::err},
         }) {
        EXPECT_EQ(toolkit_log_level(c.severity, c.message), c.level) << c.message;
    }
}

TEST(ToolkitMessages, ThoseBeforeLoggingStartsReachTheFile) {
    test_support::TempDir dir;
    // shutdown_logging() leaves no default logger: the tests run after this one in the same process get this one back.
    auto previous = spdlog::default_logger();
    // Both messages are sent before init_logging, so they must be held and written once the file
    // opens, ahead of the later message and in the order they were sent.
    log_toolkit_message(spdlog::level::warn, "qt.qpa.xcb", "an early warning");
    // The search below expects no category text before this message, only the closing bracket of
    // the line header. It reaches the file because the level passed to init_logging is debug.
    log_toolkit_message(spdlog::level::debug, "default", "an early notice");
    ASSERT_TRUE(init_logging(LoggingOptions{dir.path(), std::string("debug"), false}).ok());
    log_toolkit_message(spdlog::level::info, "js", "a later message");
    shutdown_logging();
    spdlog::set_default_logger(previous);
    std::string text;
    // The folder holds only the one daily file here; with more files, only the last one read would
    // be kept in text.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::ifstream in(entry.path());
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto early_warning = text.find("qt.qpa.xcb: an early warning");
    auto early_notice = text.find("] an early notice");
    auto later = text.find("js: a later message");
    ASSERT_NE(early_warning, std::string::npos) << text;
    ASSERT_NE(early_notice, std::string::npos) << text;
    ASSERT_NE(later, std::string::npos) << text;
    EXPECT_LT(early_warning, early_notice);
    EXPECT_LT(early_notice, later);
}

// A suite of its own, after ToolkitMessages: logging that has started once stays started in this process.
TEST(LogFolders, TheFileOpensInAFolderOfAnyNameAndItsLinesNameItInUtf8) {
    test_support::TempDir base;
    auto previous = spdlog::default_logger();
    for (const char* name : test_support::kFolderNames) {
        const auto dir = base.path() / path_from_utf8(name) / "logs";
        std::filesystem::create_directories(dir);
        auto started = init_logging(LoggingOptions{dir, std::nullopt, false});
        EXPECT_TRUE(started.ok()) << name << ": " << started.error();
        if (!started.ok()) continue;
        // The folder goes through path_text, the same conversion used for the expected line below,
        // so the check is that the text comes back from the file unchanged.
        spdlog::info("Diagnostic log directory: {}", path_text(dir));
        shutdown_logging();
        spdlog::set_default_logger(previous);

        std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(dir), {});
        // Exactly one file: starting logging creates nothing else in the folder.
        ASSERT_EQ(files.size(), 1u) << name;
        // rfind with a start of 0 can only match at position 0, so this is a starts-with test.
        EXPECT_EQ(path_text(files[0].filename()).rfind("quillet.log.", 0), 0u) << name;
        auto text = test_support::read_text(files[0]);
        EXPECT_TRUE(is_valid_utf8(text)) << name;
        auto at = text.find("Diagnostic log directory: ");
        ASSERT_NE(at, std::string::npos) << text;
        // find_first_of("\r\n") stops at either line ending, so the check holds for both line
        // styles.
        auto line = text.substr(at, text.find_first_of("\r\n", at) - at);
        EXPECT_EQ(line, "Diagnostic log directory: " + path_text(dir));
        // The folder name must appear verbatim just before the platform separator and "logs".
        EXPECT_TRUE(line.ends_with(std::string(name) + static_cast<char>(std::filesystem::path::preferred_separator) + "logs")) << line;
    }
}
