#pragma once
// The settings window's host side: created on demand, reused, switched to a
// page, revealed by its view, titled in the tray language, with a title-bar
// icon for the app's theme and a taskbar icon for the panel's.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app_state.hpp"
#include "commands.hpp"
#include "config_commands.hpp"
#include "platform/event_loop.hpp"
#include "platform/events.hpp"
#include "platform/window_icons.hpp"
#include "platform/window_service.hpp"
#include "system_theme.hpp"

namespace quillet {

inline constexpr std::string_view kSettingsLabel = "settings";
// Event to the settings view alone: the page to show.
inline constexpr std::string_view kSwitchTabEvent = "switch-tab";
// The page the settings view shows when none is asked for.
inline constexpr std::string_view kSettingsDefaultPage = "general";
inline constexpr double kSettingsLogicalWidth = 660;
inline constexpr double kSettingsLogicalHeight = 500;
inline constexpr double kSettingsMinLogicalWidth = 540;
inline constexpr double kSettingsMinLogicalHeight = 420;

// The window's title until its view names it, in the view's language.
inline constexpr std::string_view kSettingsInitialTitle = "Quillet";
// "index.html#settings", or "index.html#settings/{page}".
std::string settings_page(const std::optional<std::string>& page);
// The glyph for the app's theme: white for a dark theme, black for a light one. "system" follows
// the desktop's setting, and a desktop of unknown colour counts as dark.
TrayGlyph glyph_for_app_theme(ThemePreference theme, ColorScheme desktop);

struct SettingsWindowPorts {
    WindowService& windows;
    WindowIcons& icons;
    EventSink& events;
    EventLoop& loop;
};

class SettingsWindow : public ConfigEffects {
public:
    // `desktop` answers the desktop's dark/light setting for apps, `panel` the panel's (taskbar's) colour.
    SettingsWindow(SettingsWindowPorts ports, AppState& state, std::function<ColorScheme()> desktop, std::function<ColorScheme()> panel)
        : windows_(ports.windows),
          icons_(ports.icons),
          events_(ports.events),
          loop_(ports.loop),
          state_(state),
          desktop_(std::move(desktop)),
          panel_(std::move(panel)) {}

    // On the event-loop thread (tray menu). An existing window is brought to
    // the front and, with a page, told to switch to it; a closed (hidden) one
    // without a page is told to show the default page, as a new window would.
    // Otherwise the window is created hidden on that page and its view reveals
    // it once drawn.
    void open(const std::optional<std::string>& page = std::nullopt);
    // On the event-loop thread: an existing window is shown, raised and focused.
    void reveal();
    // On the event-loop thread: an existing window's title-bar icon becomes the glyph for the theme.
    void refresh_title_bar_icon(ThemePreference theme);
    // On the event-loop thread, when the desktop's dark/light setting changed: the taskbar icon
    // follows the panel and, with the theme "system", the title-bar icon follows the apps' setting.
    void desktop_changed(ColorScheme scheme, ColorScheme panel);

    // reveal_settings_window.
    void add_commands(CommandCatalogue& catalogue);

    // The save commands run on a command thread: the window changes on the event loop.
    void general_saved(const GeneralConfig& general) override;
    void theme_applied(ThemePreference theme) override;

private:
    void set_icons();
    void set_title_bar_icon(ThemePreference theme, ColorScheme desktop);

    WindowService& windows_;
    WindowIcons& icons_;
    EventSink& events_;
    EventLoop& loop_;
    AppState& state_;
    std::function<ColorScheme()> desktop_;
    std::function<ColorScheme()> panel_;
};

}  // namespace quillet
