#pragma once
// A fresh directory for one test, removed afterwards, and reading a file back whole.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace quillet::test_support {

class TempDir {
public:
    TempDir() {
        // A random name, created only if it is new (create_directory says whether it made it).
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        do {
            path_ = base / ("quillet-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/** The file's bytes as they are on disk (empty when it cannot be read). */
inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace quillet::test_support
