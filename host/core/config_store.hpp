#pragma once
// config.json on disk: loading at start-up and saving after every change.

#include <filesystem>

#include "config.hpp"
#include "result.hpp"

namespace quillet {

// Reads, parses and normalises the file; any problem gives the default
// record with the matching log line. The file itself is never changed here.
AppConfig load_config(const std::filesystem::path& path);

// Writes the record through a temporary file in the same folder that is then
// renamed over the old one, so a crash or a full disk never leaves a partial
// file behind. Failures are logged and returned.
Status save_config(const std::filesystem::path& path, const AppConfig& config);

}  // namespace quillet
