/*
 * Opens and maintains the settings window through the window, icon and event ports. open() creates
 * the window once and afterwards reuses it, sending a tab-switch event instead of loading a new
 * page. The two icons are kept in step separately: the small title-bar icon follows the app's
 * theme, or the desktop's setting under "system", and the large taskbar icon follows the panel's
 * colour. Calls arriving from command threads are posted onto the event loop before they touch the
 * window.
 */
#include "settings_window.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "tray.hpp"

namespace quillet {

std::string settings_page(const std::optional<std::string>& page) {
    // A page "shortcuts" gives "index.html#settings/shortcuts"; no page gives the bare settings
    // route.
    return page ? fmt::format("index.html#settings/{}", *page) : std::string("index.html#settings");
}

TrayGlyph glyph_for_app_theme(ThemePreference theme, ColorScheme desktop) {
    // Only an explicit light theme, or "system" with a light desktop, picks the black glyph; every
    // other combination, including an unknown desktop colour, falls through to white.
    bool light = theme == ThemePreference::Light || (theme == ThemePreference::System && desktop == ColorScheme::Light);
    return light ? TrayGlyph::Black : TrayGlyph::White;
}

void SettingsWindow::open(const std::optional<std::string>& page) {
    if (windows_.exists(kSettingsLabel)) {
        // Closing the window only hides it; reopened, it starts where a new window would.
        bool closed = !windows_.is_visible(kSettingsLabel).value_or(false);
        std::optional<std::string> switch_to = page;
        // A visible window opened without a page keeps whatever tab it already shows.
        if (!switch_to && closed) switch_to = std::string(kSettingsDefaultPage);
        windows_.bring_to_front(kSettingsLabel);
        if (switch_to) {
            auto sent = events_.emit_to(kSettingsLabel, kSwitchTabEvent, *switch_to);
            if (!sent) spdlog::warn("Failed to emit {}: {}", kSwitchTabEvent, sent.error());
        }
        return;
    }
    WindowDefinition definition;
    definition.label = std::string(kSettingsLabel);
    definition.page = settings_page(page);
    definition.title = std::string(kSettingsInitialTitle);
    definition.title_from_page = true;
    definition.logical_width = kSettingsLogicalWidth;
    definition.logical_height = kSettingsLogicalHeight;
    definition.min_logical_width = kSettingsMinLogicalWidth;
    definition.min_logical_height = kSettingsMinLogicalHeight;
    definition.transparent = false;
    definition.always_on_top = false;
    definition.hide_on_close = true;
    auto created = windows_.create(definition);
    if (!created) {
        spdlog::warn("Failed to open settings window: {}", created.error());
        return;
    }
    // Icons are set only after a successful create, since both calls address the window by its
    // label.
    set_icons();
}

void SettingsWindow::set_icons() {
    ThemePreference theme = state_.config().general.theme;
    ColorScheme desktop = desktop_();
    auto small = icons_.set_small_icon(kSettingsLabel, glyph_for_app_theme(theme, desktop));
    // When the title-bar icon fails, the taskbar icon is not attempted.
    if (!small) {
        spdlog::warn("Failed to update settings window icons: {}", small.error());
        return;
    }
    auto large = icons_.set_large_icon(kSettingsLabel, glyph_for_panel(panel_()));
    if (!large) spdlog::warn("Failed to update settings window icons: {}", large.error());
}

void SettingsWindow::refresh_title_bar_icon(ThemePreference theme) {
    if (windows_.exists(kSettingsLabel)) set_title_bar_icon(theme, desktop_());
}

void SettingsWindow::set_title_bar_icon(ThemePreference theme, ColorScheme desktop) {
    auto set = icons_.set_small_icon(kSettingsLabel, glyph_for_app_theme(theme, desktop));
    if (!set) spdlog::warn("Failed to update settings title-bar icon: {}", set.error());
}

void SettingsWindow::desktop_changed(ColorScheme scheme, ColorScheme panel) {
    if (!windows_.exists(kSettingsLabel)) return;
    auto set = icons_.set_large_icon(kSettingsLabel, glyph_for_panel(panel));
    if (!set) spdlog::warn("Failed to update settings taskbar icon: {}", set.error());
    ThemePreference theme = state_.config().general.theme;
    // With an explicit theme the title-bar glyph does not depend on the desktop, so it is left as
    // it is.
    if (theme == ThemePreference::System) set_title_bar_icon(theme, scheme);
}

void SettingsWindow::reveal() {
    if (windows_.exists(kSettingsLabel)) windows_.bring_to_front(kSettingsLabel);
}

void SettingsWindow::add_commands(CommandCatalogue& catalogue) {
    catalogue.add("reveal_settings_window", [this](const CommandCall&) -> Result<nlohmann::ordered_json> {
        // run_sync waits for reveal() on the loop thread; false means the loop no longer runs and
        // is reported to the view as an error, otherwise the command answers JSON null.
        if (!loop_.run_sync([this] { reveal(); })) return Error{"The event loop has ended"};
        return nlohmann::ordered_json(nullptr);
    });
}

void SettingsWindow::general_saved(const GeneralConfig& general) {
    // The theme is captured by value because `general` may be gone before the zero-delay task runs
    // on the loop.
    loop_.post_after(std::chrono::milliseconds(0), [this, theme = general.theme] { refresh_title_bar_icon(theme); });
}

void SettingsWindow::theme_applied(ThemePreference theme) {
    loop_.post_after(std::chrono::milliseconds(0), [this, theme] { refresh_title_bar_icon(theme); });
}

}  // namespace quillet
