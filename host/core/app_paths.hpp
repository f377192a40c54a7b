#pragma once
// Where Quillet keeps its files: installed mode (per-user folders) or
// portable mode (a "data" folder beside the executable).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "platform/user_folders.hpp"

namespace quillet {

inline constexpr const char* kAppIdentifier = "com.quillet.app";
inline constexpr const char* kPortableMarker = "quillet.portable";

using EnvLookup = std::function<std::optional<std::string>(const char*)>;

// Linux: $XDG_CONFIG_HOME (default ~/.config) and $XDG_STATE_HOME (default
// ~/.local/state); relative values are ignored as the XDG rules say.
UserFolders xdg_user_folders(const EnvLookup& env);

// The executable directory when it holds a regular file "quillet.portable"
// (a directory or a symbolic link of that name does not count).
std::optional<std::filesystem::path> detect_portable_dir(const std::filesystem::path& exe_dir);

struct DataLocations {
    std::optional<std::filesystem::path> portable_dir;
    UserFolders folders;

    bool portable() const { return portable_dir.has_value(); }
    // The folder of config.json, created with its parents (a creation failure is ignored here).
    Result<std::filesystem::path> config_dir() const;
    // config.json in that folder (the folder created as above).
    Result<std::filesystem::path> config_file() const;
    // The log folder, created with its parents; fails when it cannot be made.
    Result<std::filesystem::path> log_dir() const;
    // The web-view data folder in portable mode; nullopt means the web view's default.
    std::optional<std::filesystem::path> webview_dir() const;
};

}  // namespace quillet
