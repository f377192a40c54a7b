// Two views saving different general fields at the same moment, through the
// command catalogue over a real config.json: prints how many of 200
// concurrent pairs lost a change (in the live record or the file).

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <spdlog/spdlog.h>

#include "core/app_state.hpp"
#include "core/config_store.hpp"
#include "tests/concurrent_field_saves.hpp"
#include "tests/os_file_store.hpp"

using namespace quillet;

namespace {

constexpr int kPairs = 200;

}  // namespace

int main() {
    spdlog::set_level(spdlog::level::off);
    auto dir = std::filesystem::temp_directory_path() / ("quillet-field-saves-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    auto files = test_support::make_os_file_store();
    ConfigStore store(dir / "config.json", *files);
    AppState state;
    auto saved = test_support::concurrent_field_saves(state, store, kPairs);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("concurrent_field_saves_lost: %d count\n", saved.lost);
    return 0;
}
