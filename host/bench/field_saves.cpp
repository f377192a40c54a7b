// Two views saving different general fields at the same moment, through the
// command catalogue over a real config.json: prints how many of 200
// concurrent pairs lost a change (in the live record or the file).

#include <array>
#include <barrier>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <spdlog/spdlog.h>

#include "core/app_state.hpp"
#include "core/commands.hpp"
#include "core/config_commands.hpp"
#include "core/config_store.hpp"
#include "platform/events.hpp"
#include "platform/file_store.hpp"

using namespace quillet;

namespace {

constexpr int kPairs = 200;

class NoViews : public EventSink {
public:
    Status emit_all(std::string_view, const nlohmann::ordered_json&) override { return ok_status(); }
    Status emit_to(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return ok_status(); }
};

}  // namespace

int main() {
    spdlog::set_level(spdlog::level::off);
    auto dir = std::filesystem::temp_directory_path() / ("quillet-field-saves-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    auto files = make_file_store();
    ConfigStore store(dir / "config.json", *files);
    AppState state;
    NoViews views;
    CommandCatalogue catalogue;
    add_config_commands(catalogue, ConfigCommandDeps{&state, &views, &store, {}});

    const std::array<PenCursorStyle, 2> pens{PenCursorStyle::Dot, PenCursorStyle::Pen};
    const std::array<ThemePreference, 2> themes{ThemePreference::Light, ThemePreference::Dark};
    int pair = 0;
    int lost = 0;
    auto check = [&]() noexcept {
        GeneralConfig live = state.config().general;
        GeneralConfig filed = store.load().general;
        bool kept = live.pen_cursor_style == pens[pair % 2] && live.theme == themes[pair % 2] &&
                    filed.pen_cursor_style == pens[pair % 2] && filed.theme == themes[pair % 2];
        if (!kept) ++lost;
        ++pair;
    };
    std::barrier both_saved(2, check);
    auto saver = [&](const char* caller, const char* key, std::array<const char*, 2> values) {
        return std::thread([&, caller, key, values] {
            for (int p = 0; p < kPairs; ++p) {
                auto args = nlohmann::json{{"key", key}, {"value", values[p % 2]}}.dump();
                discard(catalogue.dispatch(caller, "save_general_field", args), "checked through the stored record");
                both_saved.arrive_and_wait();
            }
        });
    };
    std::thread overlay = saver("overlay", "penCursorStyle", {"dot", "pen"});
    std::thread settings = saver("settings", "theme", {"light", "dark"});
    overlay.join();
    settings.join();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("concurrent_field_saves_lost: %d count\n", lost);
    return 0;
}
