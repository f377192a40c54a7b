#include "config_store.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <spdlog/spdlog.h>
#include <system_error>

#include "utf8.hpp"

namespace quillet {

namespace fs = std::filesystem;

namespace {

std::string os_error(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

// A file without any write permission bit is treated as locked by the user.
bool is_read_only(const fs::path& path) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return false;
    auto p = st.permissions();
    return (p & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none;
}

Status write_replacing(const fs::path& path, const std::string& text) {
    if (is_read_only(path)) return Error{os_error(EACCES)};
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return Error{os_error(errno ? errno : EIO)};
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            int err = errno ? errno : EIO;
            out.close();
            std::error_code ignored;
            fs::remove(tmp, ignored);
            return Error{os_error(err)};
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return Error{fmt::format("{} (os error {})", ec.message(), ec.value())};
    }
    return ok_status();
}

}  // namespace

AppConfig load_config(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) in.setstate(std::ios::failbit);
    if (!in || !is_valid_utf8(text)) {
        spdlog::info("No config file found, using defaults");
        return default_config();
    }
    auto parsed = parse_app_config(text);
    AppConfig config;
    if (parsed) {
        spdlog::info("Loaded config from {}", path.string());
        config = std::move(parsed).value();
    } else {
        spdlog::warn("Config file corrupted ({}), using defaults: {}", path.string(), parsed.error());
        config = default_config();
    }
    normalise_loaded(config);
    return config;
}

Status save_config(const fs::path& path, const AppConfig& config) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string text;
    try {
        text = config_file_text(config);
    } catch (const std::exception& e) {
        spdlog::warn("Failed to serialize config: {}", e.what());
        return Error{e.what()};
    }
    auto written = write_replacing(path, text);
    if (!written) spdlog::warn("Failed to write config to {}: {}", path.string(), written.error());
    return written;
}

}  // namespace quillet
