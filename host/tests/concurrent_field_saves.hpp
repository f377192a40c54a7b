#pragma once
// Two views saving different general fields at the same moment through the
// configuration commands: the overlay its pen cursor, the settings view its
// theme. The commands tell no view and no effect (the test doubles for those
// record calls and are not made for two threads at once).
// After each round (both saves done, before either starts the next) the live
// record and the file must hold both changes. Shared by the unit test and the
// lost-change benchmark.

#include <array>
#include <barrier>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/result.hpp"
#include "core/app_state.hpp"
#include "core/commands.hpp"
#include "core/config_commands.hpp"
#include "core/config_store.hpp"
#include "platform/events.hpp"

namespace quillet::test_support {

class SilentViews : public EventSink {
public:
    Status emit_all(std::string_view, const nlohmann::ordered_json&) override { return ok_status(); }
    Status emit_to(std::string_view, std::string_view, const nlohmann::ordered_json&) override { return ok_status(); }
};

struct FieldSaveRounds {
    int rounds = 0;  // rounds checked
    int lost = 0;    // rounds in which the record or the file missed a change
};

inline FieldSaveRounds concurrent_field_saves(AppState& state, ConfigStore& store, int rounds) {
    SilentViews views;
    CommandCatalogue catalogue;
    add_config_commands(catalogue, ConfigCommandDeps{&state, &views, &store, {}});
    const std::array<PenCursorStyle, 2> pens{PenCursorStyle::Dot, PenCursorStyle::Pen};
    const std::array<ThemePreference, 2> themes{ThemePreference::Light, ThemePreference::Dark};
    FieldSaveRounds result;
    auto check = [&]() noexcept {
        bool kept = true;
        for (const GeneralConfig& g : {state.config().general, store.load().general})
            kept = kept && g.pen_cursor_style == pens[result.rounds % 2] && g.theme == themes[result.rounds % 2];
        if (!kept) ++result.lost;
        ++result.rounds;
    };
    std::barrier both_saved(2, check);
    auto saver = [&](const char* caller, const char* key, std::array<const char*, 2> values) {
        return std::thread([&, caller, key, values] {
            for (int r = 0; r < rounds; ++r) {
                auto args = nlohmann::json{{"key", key}, {"value", values[r % 2]}}.dump();
                discard(catalogue.dispatch(caller, "save_general_field", args), "checked through the stored record");
                both_saved.arrive_and_wait();
            }
        });
    };
    std::thread overlay = saver("overlay", "penCursorStyle", {"dot", "pen"});
    std::thread settings = saver("settings", "theme", {"light", "dark"});
    overlay.join();
    settings.join();
    return result;
}

}  // namespace quillet::test_support
