/*
 * Gives each test a config.json path inside a fresh temporary folder, the OS-backed file store and
 * a ConfigStore over both, with helpers that read and write whole files byte for byte and that
 * list ".tmp" files left in the folder.
 */
#pragma once
// A config.json in a fresh folder, with the OS's file store.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/config_store.hpp"
#include "os_file_store.hpp"
#include "temp_dir.hpp"

namespace quillet::test_support {

inline std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_all(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

inline const char* kValidFile = R"({"shortcuts": {"toggleDrawing": "Alt+1", "clearDrawing": "Alt+2"}, "general": {"theme": "light"}})";

class ConfigFile : public ::testing::Test {
protected:
    std::filesystem::path path() const { return dir.path() / "config.json"; }
    std::vector<std::string> temporary_files() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().extension() == ".tmp") out.push_back(e.path().filename().string());
        return out;
    }

    // Members initialise in declaration order: dir must exist before store calls path(), and
    // file_store before files binds to it.
    TempDir dir;
    std::unique_ptr<FileStore> file_store = test_support::make_os_file_store();
    FileStore& files = *file_store;
    ConfigStore store{path(), files};
};

}  // namespace quillet::test_support
