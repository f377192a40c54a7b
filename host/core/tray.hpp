#pragma once
// The tray icon's host side: its menu and tooltip in the tray language, the
// glyph that matches the panel, and what a click or a menu choice does.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "config_commands.hpp"
#include "platform/event_loop.hpp"
#include "platform/tray_icon.hpp"
#include "system_theme.hpp"

namespace quillet {

// Settings, Help, About, a separator, Quit; English or Chinese labels.
std::vector<TrayMenuItem> tray_menu_items(bool chinese);
// "Quillet - Screen annotation", or "Quillet - 屏幕标注工具" in Chinese.
std::string tray_tooltip(bool chinese);
// The white glyph on a dark panel, the black one on a light panel; a panel of unknown colour counts as dark.
TrayGlyph glyph_for_panel(ColorScheme panel);

struct TrayActions {
    std::function<void()> toggle_drawing;
    std::function<void(const std::optional<std::string>& page)> open_settings;
    std::function<void()> quit;
};

// Runs on the event-loop thread, except locale_saved.
class Tray : public ConfigEffects {
public:
    Tray(TrayIcon& icon, AppState& state, EventLoop& loop, TrayActions actions)
        : icon_(icon), state_(state), loop_(loop), actions_(std::move(actions)) {}

    // Set-up: the handlers, the icon with the glyph for the panel, then its labels.
    void start(ColorScheme panel);
    // The menu and tooltip for the current tray language.
    void refresh_labels();
    // The panel's dark/light setting changed: the glyph follows it.
    void panel_changed(ColorScheme panel);

    void locale_saved(bool chinese) override;
    void general_saved(const GeneralConfig&) override {}
    void theme_applied(ThemePreference) override {}

private:
    void on_menu(const std::string& id);
    void on_left_click();

    TrayIcon& icon_;
    AppState& state_;
    EventLoop& loop_;
    TrayActions actions_;
    TrayGlyph glyph_ = TrayGlyph::White;
};

}  // namespace quillet
