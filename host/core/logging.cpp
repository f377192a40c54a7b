/*
 * Builds the host's asynchronous logger: a daily file sink named through QuilletDailyName plus a
 * standard-output sink, both fed by one writer thread. Toolkit messages that arrive before
 * init_logging are held in a process-wide EarlyRecords under its mutex, up to kEarlyRecordLimit of
 * them, and replayed once the logger is installed. shutdown_logging prints leftover warnings to
 * standard error when logging never started. parse_level_filter reads SPDLOG_LEVEL-style text,
 * preferring an entry aimed at kLoggerName over a bare level.
 */
#include "logging.hpp"

#include <fmt/format.h>
#include <spdlog/async.h>
#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <type_traits>
#include <vector>

#include "common/printable_text.hpp"

namespace quillet {

namespace {

constexpr size_t kQueueSize = 8192;        // records waiting for the writer thread
constexpr size_t kEarlyRecordLimit = 256;  // toolkit messages kept until logging starts

// Warnings the toolkit gives on every start on an ordinary desktop; nothing for the user to act on.
constexpr std::string_view kToolkitNotices[] = {
    "QStandardPaths: XDG_RUNTIME_DIR not set",
};

// Toolkit messages that came before the logger existed.
struct EarlyRecords {
    std::mutex mutex;
    // Set once, under the mutex, by init_logging; from then on log_toolkit_message skips the
    // buffer and logs directly.
    bool logging_started = false;
    std::vector<std::pair<spdlog::level::level_enum, std::string>> records;
};

// A function-local static is built on first use, so the buffer exists even for messages sent
// before any other setup, and its initialisation is thread-safe.
EarlyRecords& early() {
    static EarlyRecords records;
    return records;
}

// tm_year counts from 1900 and tm_mon from 0, hence the offsets; fields are zero-padded to a fixed
// width.
std::string date_suffix(const std::tm& d) { return fmt::format("{:04d}-{:02d}-{:02d}", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday); }

// spdlog opens its files by the system's own form of the name (UTF-16 on
// Windows, where the build defines SPDLOG_WCHAR_FILENAMES), so no folder name
// goes through a narrow code page on the way.
static_assert(std::is_same_v<spdlog::filename_t, std::filesystem::path::string_type>,
              "spdlog must take file names in the system's native form (SPDLOG_WCHAR_FILENAMES on Windows)");

// spdlog's daily sink asks this for the name of each day's file.
struct QuilletDailyName {
    // The sink's base ends in "quillet.log"; path's += appends ".YYYY-MM-DD" to the native string
    // without inserting a separator.
    static spdlog::filename_t calc_filename(const spdlog::filename_t& base, const std::tm& now) {
        std::filesystem::path name(base);
        name += ".";
        name += date_suffix(now);
        return name.native();
    }
};

// Matching is exact and case-sensitive; "warn"/"warning" and "err"/"error" are aliases.
std::optional<spdlog::level::level_enum> parse_level(std::string_view s) {
    static constexpr std::pair<std::string_view, spdlog::level::level_enum> kLevels[] = {
        {"trace", spdlog::level::trace},  {"debug", spdlog::level::debug},       {"info", spdlog::level::info},
        {"warning", spdlog::level::warn}, {"warn", spdlog::level::warn},         {"error", spdlog::level::err},
        {"err", spdlog::level::err},      {"critical", spdlog::level::critical}, {"off", spdlog::level::off},
    };
    for (auto& [name, level] : kLevels)
        if (name == s) return level;
    return std::nullopt;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Trace: "quillet=warn,info" sets ours to warn, then global to info, and ours wins, giving warn.
// "other=debug" alone sets neither and gives info. "info," fails because its second entry is
// empty.
std::optional<spdlog::level::level_enum> parse_level_filter(std::string_view value) {
    std::optional<spdlog::level::level_enum> global, ours;
    bool any = false;
    while (true) {
        auto comma = value.find(',');
        auto entry = trim(value.substr(0, comma));
        if (entry.empty()) return std::nullopt;
        auto eq = entry.find('=');
        if (eq == std::string_view::npos) {
            auto level = parse_level(entry);
            if (!level) return std::nullopt;
            global = level;
        } else {
            auto target = trim(entry.substr(0, eq));
            auto level = parse_level(trim(entry.substr(eq + 1)));
            if (target.empty() || !level) return std::nullopt;
            // Entries for other targets must still parse, but their levels are ignored.
            if (target == kLoggerName) ours = level;
        }
        any = true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    if (!any) return std::nullopt;
    return ours ? ours : global ? global : spdlog::level::info;
}

std::string daily_log_file_name(const std::tm& d) { return "quillet.log." + date_suffix(d); }

bool stdout_colour_enabled(const char* no_color_value) { return no_color_value == nullptr || *no_color_value == '\0'; }

Status init_logging(const LoggingOptions& options) {
    std::vector<spdlog::sink_ptr> sinks;
    try {
        auto base = (options.log_dir / "quillet.log").native();
        // The sink opens today's file at once and rotates at midnight; spdlog throws spdlog_ex
        // when the file cannot be created.
        sinks.push_back(std::make_shared<spdlog::sinks::daily_file_sink<std::mutex, QuilletDailyName>>(base, 0, 0));
    } catch (const spdlog::spdlog_ex& e) {
        return Error{e.what()};
    }
    auto out =
        std::make_shared<spdlog::sinks::stdout_color_sink_mt>(options.colour ? spdlog::color_mode::always : spdlog::color_mode::never);
    sinks.push_back(out);
    // One writer thread with a queue of kQueueSize records; with the block policy a full queue
    // makes the caller wait rather than drop records.
    spdlog::init_thread_pool(kQueueSize, 1);
    auto logger = std::make_shared<spdlog::async_logger>(kLoggerName, sinks.begin(), sinks.end(), spdlog::thread_pool(),
                                                         spdlog::async_overflow_policy::block);
    std::optional<spdlog::level::level_enum> level;
    if (options.level_filter) level = parse_level_filter(*options.level_filter);
    logger->set_level(level.value_or(spdlog::level::info));
    // The writer thread flushes each record, so the file is current when someone reads it.
    logger->flush_on(spdlog::level::trace);
    spdlog::set_default_logger(logger);
    // The buffer is swapped out under the lock and replayed outside it, so the lock is not held
    // while logging; a message another thread logs after the flag is set may land before the
    // replayed ones.
    std::vector<std::pair<spdlog::level::level_enum, std::string>> kept;
    {
        std::lock_guard lock(early().mutex);
        early().logging_started = true;
        kept.swap(early().records);
    }
    for (auto& [level, text] : kept) logger->log(level, text);
    return ok_status();
}

// Records are left here only when init_logging never ran, since it empties the buffer; then only
// warnings and above reach standard error.
void shutdown_logging() {
    std::vector<std::pair<spdlog::level::level_enum, std::string>> kept;
    {
        std::lock_guard lock(early().mutex);
        kept.swap(early().records);
    }
    for (auto& [level, text] : kept)
        if (level >= spdlog::level::warn) std::fprintf(stderr, "%s\n", text.c_str());
    spdlog::shutdown();
}

// A notice matches when the message starts with it.
spdlog::level::level_enum toolkit_log_level(ToolkitSeverity severity, std::string_view message) {
    switch (severity) {
        case ToolkitSeverity::Debug:
        case ToolkitSeverity::Info: return spdlog::level::debug;
        case ToolkitSeverity::Warning:
            for (auto notice : kToolkitNotices)
                if (message.substr(0, notice.size()) == notice) return spdlog::level::debug;
            return spdlog::level::warn;
        case ToolkitSeverity::Critical: return spdlog::level::err;
    }
    // Reached only for a value outside the enumerators.
    return spdlog::level::warn;
}

void log_toolkit_message(spdlog::level::level_enum level, std::string_view category, std::string_view text) {
    // The views' console messages come this way too: their text is theirs, so it is written out printably.
    std::string line = category.empty() || category == "default" ? printable_text(text)
                                                                 : fmt::format("{}: {}", printable_text(category), printable_text(text));
    {
        std::lock_guard lock(early().mutex);
        if (!early().logging_started) {
            // Past kEarlyRecordLimit, further early messages are dropped.
            if (early().records.size() < kEarlyRecordLimit) early().records.emplace_back(level, std::move(line));
            return;
        }
    }
    spdlog::log(level, line);
}

}  // namespace quillet
