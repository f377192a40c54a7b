/*
 * Works out the configuration, log and web-view folders: portable mode, found by a marker file,
 * puts everything under the executable's data folder and wins over the per-user XDG folders. The
 * getters create their folder on each call, and only log_dir reports a failure to create it.
 */
#include "app_paths.hpp"

#include <system_error>

#include "common/path_text.hpp"

namespace quillet {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absolute_env(const EnvLookup& env, const char* name) {
    auto v = env(name);
    if (!v || v->empty()) return std::nullopt;
    fs::path p(*v);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

}  // namespace

UserFolders xdg_user_folders(const EnvLookup& env) {
    UserFolders f;
    auto home = absolute_env(env, "HOME");
    f.roaming = absolute_env(env, "XDG_CONFIG_HOME");
    // Example: HOME=/home/a with XDG_CONFIG_HOME unset, empty or relative gives /home/a/.config;
    // without an absolute HOME the folder stays empty and config_dir fails.
    if (!f.roaming && home) f.roaming = *home / ".config";
    f.local = absolute_env(env, "XDG_STATE_HOME");
    if (!f.local && home) f.local = *home / ".local" / "state";
    return f;
}

std::optional<fs::path> detect_portable_dir(const fs::path& exe_dir) {
    std::error_code ec;
    // symlink_status does not follow a link, so a link to a regular file is not taken as the
    // marker; any error, such as a missing file, means installed mode.
    auto st = fs::symlink_status(exe_dir / kPortableMarker, ec);
    if (ec || st.type() != fs::file_type::regular) return std::nullopt;
    return exe_dir;
}

Result<fs::path> DataLocations::config_dir() const {
    fs::path dir;
    if (portable_dir)
        dir = *portable_dir / "data";
    else if (folders.roaming)
        dir = *folders.roaming / kAppIdentifier;
    else
        return Error{"no configuration folder"};
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    return dir;
}

Result<fs::path> DataLocations::config_file() const {
    auto dir = config_dir();
    if (!dir) return dir;
    return dir.value() / "config.json";
}

Result<fs::path> DataLocations::log_dir() const {
    fs::path dir;
    if (portable_dir)
        dir = *portable_dir / "data" / "logs";
    else if (folders.local)
        dir = *folders.local / kAppIdentifier / "logs";
    else
        return Error{"no log folder"};
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Error{ec.message()};
    if (!fs::is_directory(dir, ec)) return Error{"not a directory: " + path_text(dir)};
    return dir;
}

std::optional<fs::path> DataLocations::webview_dir() const {
    if (!portable_dir) return std::nullopt;
    return *portable_dir / "data" / "webview";
}

}  // namespace quillet
