#include <gtest/gtest.h>

#include <fstream>

#include "core/logging.hpp"
#include "temp_dir.hpp"

using namespace quillet;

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
        EXPECT_EQ(parse_level_filter(value), level) << '"' << value << '"';
    }
}

TEST(LogFileName, IsThePrefixADotAndTheDate) {
    std::tm d{};
    d.tm_year = 2026 - 1900;
    d.tm_mon = 0;
    d.tm_mday = 5;
    EXPECT_EQ(daily_log_file_name(d), "quillet.log.2026-01-05");
}

TEST(LogColour, OffOnlyForANonEmptyNoColor) {
    EXPECT_TRUE(stdout_colour_enabled(nullptr));
    EXPECT_TRUE(stdout_colour_enabled(""));
    EXPECT_FALSE(stdout_colour_enabled("1"));
}

TEST(LogInit, FailsWhenTheFileCannotBeCreated) {
    test_support::TempDir dir;
    std::ofstream(dir.path() / "logs") << "not a folder";
    EXPECT_FALSE(init_logging(LoggingOptions{dir.path() / "logs", std::nullopt, false}).ok());
}
