/*
 * Loads and saves the AppConfig record as text through FileStore at one path. load() falls back to
 * the default record on any failure, and it remembers in an atomic flag when the file existed but
 * could not be read. The first later save() that succeeds then reports, once, that it replaced
 * that file.
 */
#include "config_store.hpp"

#include <spdlog/spdlog.h>
#include <system_error>

#include "common/path_text.hpp"
#include "common/printable_text.hpp"
#include "common/utf8.hpp"

namespace quillet {

namespace fs = std::filesystem;

AppConfig ConfigStore::load() {
    auto file = files_.read(path_, kMaxConfigFileBytes);
    if (file.outcome == FileRead::Outcome::Missing) {
        spdlog::info("No config file found, using defaults");
        return default_config();
    }
    // Only a file that exists but cannot be read sets the flag; a missing or corrupted file does
    // not.
    if (file.outcome != FileRead::Outcome::Read) {
        spdlog::warn("Config file unreadable ({}), using defaults: {}", printable_text(path_text(path_)), file.error);
        replaces_unread_file_ = true;
        return default_config();
    }
    if (!is_valid_utf8(file.text)) {
        spdlog::info("No config file found, using defaults");
        return default_config();
    }
    auto parsed = parse_app_config(file.text);
    AppConfig config;
    if (parsed) {
        spdlog::info("Loaded config from {}", printable_text(path_text(path_)));
        config = std::move(parsed).value();
    } else {
        spdlog::warn("Config file corrupted ({}), using defaults: {}", printable_text(path_text(path_)), parsed.error());
        config = default_config();
    }
    // The record is normalised whether it came from the file or from the defaults.
    normalise_loaded(config);
    return config;
}

Status ConfigStore::save(const AppConfig& config) {
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    std::string text;
    try {
        text = config_file_text(config);
    } catch (const std::exception& e) {
        spdlog::warn("Failed to serialize config: {}", e.what());
        return Error{e.what()};
    }
    auto written = files_.replace(path_, text);
    if (!written) {
        spdlog::warn("Failed to write config to {}: {}", printable_text(path_text(path_)), written.error());
        return written;
    }
    // exchange clears the flag as it reads it, so the warning appears once, and only after a write
    // that succeeded; a failed write leaves the flag set.
    if (replaces_unread_file_.exchange(false))
        spdlog::warn("Replaced config file {} that could not be read at start-up", printable_text(path_text(path_)));
    return written;
}

}  // namespace quillet
