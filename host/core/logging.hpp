#pragma once
// The host's log: a daily file "quillet.log.YYYY-MM-DD" and the same records
// on standard output, written by a background thread.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <spdlog/common.h>

#include "common/result.hpp"

namespace quillet {

inline constexpr const char* kLoggerName = "quillet";

// The level for our records from a SPDLOG_LEVEL value ("debug",
// "quillet=warn,info", ...). nullopt when the value is empty or any entry
// does not parse; the caller then uses info.
std::optional<spdlog::level::level_enum> parse_level_filter(std::string_view value);

// "quillet.log." followed by the date as YYYY-MM-DD.
std::string daily_log_file_name(const std::tm& date);

// Colour on standard output unless NO_COLOR holds a non-empty value.
bool stdout_colour_enabled(const char* no_color_value);

struct LoggingOptions {
    std::filesystem::path log_dir;
    std::optional<std::string> level_filter;  // SPDLOG_LEVEL
    bool colour = true;
};

// Installs the async logger as the default one. Fails when the file cannot be created.
Status init_logging(const LoggingOptions& options);

// Flushes and stops the writer thread. When logging never started, the
// toolkit's warnings and errors kept so far go to standard error instead.
void shutdown_logging();

// Severity of a message from the UI toolkit or its web engine.
enum class ToolkitSeverity { Debug, Info, Warning, Critical };

// The level such a message is logged at: the toolkit's chatter (its debug and
// info messages, and notices that ask nothing of the user) at debug, so the
// terminal shows Quillet's own lines; warnings stay warnings; critical
// messages are errors.
spdlog::level::level_enum toolkit_log_level(ToolkitSeverity severity, std::string_view message);

// Logs a toolkit message ("category: text"). Messages that come before
// logging has started are kept and written when it starts.
void log_toolkit_message(spdlog::level::level_enum level, std::string_view category, std::string_view text);

}  // namespace quillet
