#pragma once
// A fresh directory for one test, removed afterwards.

#include <filesystem>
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

}  // namespace quillet::test_support
