#pragma once
// The settings window's host side: created on demand, reused, switched to a
// page, revealed by its view, titled in the tray language.

#include <optional>
#include <string>
#include <string_view>

#include "app_state.hpp"
#include "commands.hpp"
#include "config_commands.hpp"
#include "platform/event_loop.hpp"
#include "platform/events.hpp"
#include "platform/window_service.hpp"

namespace quillet {

inline constexpr std::string_view kSettingsLabel = "settings";
// Event to the settings view alone: the page to show.
inline constexpr std::string_view kSwitchTabEvent = "switch-tab";
inline constexpr double kSettingsLogicalWidth = 660;
inline constexpr double kSettingsLogicalHeight = 500;
inline constexpr double kSettingsMinLogicalWidth = 540;
inline constexpr double kSettingsMinLogicalHeight = 420;

// "Quillet Settings", or "Quillet 设置" in Chinese.
std::string settings_title(bool chinese);
// "index.html#settings", or "index.html#settings/{page}".
std::string settings_page(const std::optional<std::string>& page);

class SettingsWindow : public ConfigEffects {
public:
    SettingsWindow(WindowService& windows, EventSink& events, EventLoop& loop, AppState& state)
        : windows_(windows), events_(events), loop_(loop), state_(state) {}

    // On the event-loop thread (tray menu). An existing window is brought to
    // the front and, with a page, told to switch to it; otherwise the window is
    // created hidden on that page and its view reveals it once drawn.
    void open(const std::optional<std::string>& page = std::nullopt);
    // On the event-loop thread: an existing window is shown, raised and focused.
    void reveal();
    // On the event-loop thread: an existing window takes the title of the current tray language.
    void retitle();

    // reveal_settings_window.
    void add_commands(CommandCatalogue& catalogue);

    // save_locale runs on a command thread: the title changes on the event loop.
    void locale_saved(bool chinese) override;
    void general_saved(const GeneralConfig&) override {}
    void theme_applied(ThemePreference) override {}

private:
    WindowService& windows_;
    EventSink& events_;
    EventLoop& loop_;
    AppState& state_;
};

}  // namespace quillet
