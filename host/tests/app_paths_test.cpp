/*
 * Checks how the app chooses its folders and tray language. The cases cover detecting a portable
 * marker, DataLocations in portable and installed mode, and resolving XDG variables through an
 * injected lookup. The last test covers the order in which a saved locale, LANG, LANGUAGE and the
 * system language decide the tray language. Every case runs against temporary folders or a fake
 * environment map.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/app_paths.hpp"
#include "core/tray_language.hpp"
#include "temp_dir.hpp"

using namespace quillet;
namespace fs = std::filesystem;

// Each case makes or skips the marker in a fresh folder; only the plain-file case may make
// detect_portable_dir return a value.
TEST(PortableMode, OnlyARegularMarkerFileCounts) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& marker);
        bool portable;
    };
    for (auto c : std::vector<Case>{
             {"file", [](const fs::path& m) { std::ofstream(m) << ""; }, true},
             {"none", [](const fs::path&) {}, false},
             {"directory", [](const fs::path& m) { fs::create_directory(m); }, false},
             // Where the system refuses symbolic links (Windows without the privilege), no marker is made.
             {"symlink_to_file",
              [](const fs::path& m) {
                  std::ofstream(fs::path(m) += ".real") << "";
                  std::error_code refused;
                  // fs::path(m) copies m before appending, so the link keeps the marker's own name
                  // and points at the ".real" file beside it.
                  fs::create_symlink(fs::path(m) += ".real", m, refused);
              },
              false},
             {"dangling_symlink",
              [](const fs::path& m) {
                  std::error_code refused;
                  fs::create_symlink("/nonexistent", m, refused);
              },
              false},
         }) {
        test_support::TempDir dir;
        c.make(dir.path() / "quillet.portable");
        EXPECT_EQ(detect_portable_dir(dir.path()).has_value(), c.portable) << c.name;
    }
}

// A given executable folder puts config, logs and webview data under its data subfolder, and
// log_dir creates that folder. The profile folder staying empty shows that the user folders are
// never touched.
TEST(DataLocations, PortableModeKeepsEverythingBesideTheExecutable) {
    test_support::TempDir exe, profile;
    DataLocations loc{exe.path(), UserFolders{profile.path() / "roaming", profile.path() / "local"}};
    EXPECT_EQ(loc.config_dir().value(), exe.path() / "data");
    EXPECT_EQ(loc.log_dir().value(), exe.path() / "data" / "logs");
    EXPECT_EQ(loc.webview_dir(), exe.path() / "data" / "webview");
    EXPECT_TRUE(fs::is_directory(exe.path() / "data" / "logs"));
    EXPECT_TRUE(fs::is_empty(profile.path()));
}

TEST(DataLocations, InstalledModeUsesTheUserFolders) {
    test_support::TempDir profile;
    DataLocations loc{std::nullopt, UserFolders{profile.path() / "cfg", profile.path() / "state"}};
    EXPECT_EQ(loc.config_dir().value(), profile.path() / "cfg" / "com.quillet.app");
    EXPECT_EQ(loc.config_file().value(), profile.path() / "cfg" / "com.quillet.app" / "config.json");
    EXPECT_EQ(loc.log_dir().value(), profile.path() / "state" / "com.quillet.app" / "logs");
    EXPECT_FALSE(loc.webview_dir().has_value());
}

// Both missing user folders and a regular file standing where the log folder must be created make
// the lookups fail instead of answering a path.
TEST(DataLocations, MissingFoldersAreErrors) {
    DataLocations none{std::nullopt, UserFolders{}};
    EXPECT_FALSE(none.config_dir().ok());
    EXPECT_FALSE(none.log_dir().ok());
    test_support::TempDir dir;
    std::ofstream(dir.path() / "state") << "a file where a folder should be";
    DataLocations blocked{std::nullopt, UserFolders{dir.path(), dir.path() / "state"}};
    EXPECT_FALSE(blocked.log_dir().ok());
}

TEST(XdgFolders, DefaultsAndRelativeValues) {
    struct Case {
        std::map<std::string, std::string> env;
        std::optional<fs::path> roaming, local;
    };
    // An absolute path on this OS: "/home/a" here, "C:/home/a" on Windows.
    const std::string root = fs::absolute("x").root_name().string();
    const std::string home = root + "/home/a", cfg = root + "/cfg", st = root + "/st";
    for (const auto& c : std::vector<Case>{
             {{{"HOME", home}}, home + "/.config", home + "/.local/state"},
             {{{"HOME", home}, {"XDG_CONFIG_HOME", cfg}, {"XDG_STATE_HOME", st}}, cfg, st},
             {{{"HOME", home}, {"XDG_CONFIG_HOME", "rel/cfg"}, {"XDG_STATE_HOME", ""}}, home + "/.config", home + "/.local/state"},
             {{}, std::nullopt, std::nullopt},
             {{{"HOME", "relative"}}, std::nullopt, std::nullopt},
         }) {
        // The lookup answers from the case's map, so an absent name reads as unset; it does not
        // fall back to the real environment.
        auto f = xdg_user_folders([&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(f.roaming, c.roaming);
        EXPECT_EQ(f.local, c.local);
    }
}

// In these cases a saved locale decides on its own. Otherwise a Chinese LANG, or a Chinese
// LANGUAGE while LANG is unset, gives Chinese. LANG=C keeps LANGUAGE from counting, and an English
// LANG still yields to a Chinese system.
TEST(TrayLanguage, SavedLocaleThenEnvironmentThenSystem) {
    using O = std::optional<std::string>;
    struct Case {
        O saved, lang, language;
        bool system, chinese;
    };
    for (const auto& c : std::vector<Case>{
             {"en", "zh_CN.UTF-8", O{}, true, false},
             {"zh-TW", "en_US.UTF-8", O{}, false, true},
             {O{}, "en_US.UTF-8", O{}, true, true},  // English environment on a Chinese system
             {O{}, "en_US.UTF-8", O{}, false, false},
             {O{}, O{}, "zh_CN", false, true},
             {O{}, "C", "zh_CN", false, false},
             {O{}, "zh_CN.UTF-8", O{}, false, true},
         }) {
        EXPECT_EQ(decide_tray_chinese(c.saved, c.lang, c.language, c.system), c.chinese);
    }
}
