#pragma once
// config.json on disk: loading at start-up and saving after every change.

#include <atomic>
#include <filesystem>
#include <string_view>

#include "config.hpp"
#include "platform/file_store.hpp"
#include "common/result.hpp"

namespace quillet {

// A configuration file is refused beyond this size: the record is well under
// a kilobyte, and reading a huge file at every start would cost time and memory.
inline constexpr size_t kMaxConfigFileBytes = 1 << 20;

class ConfigStore {
public:
    ConfigStore(std::filesystem::path path, FileStore& files) : path_(std::move(path)), files_(files) {}

    const std::filesystem::path& path() const { return path_; }

    // Reads, parses and normalises the file; any problem gives the default
    // record with the matching log line. The file itself is never changed here.
    AppConfig load();

    // Writes the record (two-space indentation) replacing the file in one step
    // (FileStore::replace). Failures are logged and returned. The first save
    // over a file that load() could not read says so in the log.
    Status save(const AppConfig& config);

    // Why the commands drop save()'s result: a failed write is logged there,
    // and the new record stays live, so Quillet behaves as saved until it restarts.
    static constexpr std::string_view kFailureIsLogged = "save() logs a failed write; the new record stays live";

private:
    std::filesystem::path path_;
    FileStore& files_;
    std::atomic<bool> replaces_unread_file_{false};
};

}  // namespace quillet
