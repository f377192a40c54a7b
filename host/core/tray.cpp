/*
 * Gives the tray icon its menu, tooltip and glyph, and routes clicks to TrayActions. start wires
 * the handlers before showing the icon. panel_changed swaps the glyph only on a real change.
 * locale_saved defers relabelling to the event loop.
 */
#include "tray.hpp"

#include <spdlog/spdlog.h>

namespace quillet {

std::vector<TrayMenuItem> tray_menu_items(bool chinese) {
    // Only Quit has its last field set.
    return {
        {"settings", chinese ? "设置" : "Settings", false},
        {"help", chinese ? "使用帮助" : "Help", false},
        {"about", chinese ? "关于" : "About", false},
        {"quit", chinese ? "退出" : "Quit", true},
    };
}

std::string tray_tooltip(bool chinese) { return chinese ? "Quillet - 屏幕标注工具" : "Quillet - Screen annotation"; }

// Unknown is treated like dark and gets the white glyph.
TrayGlyph glyph_for_panel(ColorScheme panel) { return panel == ColorScheme::Light ? TrayGlyph::Black : TrayGlyph::White; }

void Tray::start(ColorScheme panel) {
    icon_.set_handlers([this](const std::string& id) { on_menu(id); }, [this] { on_left_click(); });
    glyph_ = glyph_for_panel(panel);
    refresh_labels();
    auto shown = icon_.show(glyph_);
    if (!shown) spdlog::warn("Failed to create tray icon: {}", shown.error());
}

void Tray::refresh_labels() {
    bool chinese = state_.tray_chinese;
    icon_.set_menu(tray_menu_items(chinese), tray_tooltip(chinese));
}

void Tray::panel_changed(ColorScheme panel) {
    auto glyph = glyph_for_panel(panel);
    // An unchanged glyph skips the icon call and its possible failure.
    if (glyph == glyph_) return;
    glyph_ = glyph;
    auto set = icon_.set_glyph(glyph);
    if (!set) spdlog::warn("Failed to update tray icon: {}", set.error());
}

void Tray::locale_saved(bool) {
    // locale_saved runs off the event loop, so the refresh is posted there. Its argument is
    // ignored, and the labels follow state_.tray_chinese when the refresh runs.
    loop_.post_after(std::chrono::milliseconds(0), [this] { refresh_labels(); });
}

void Tray::on_menu(const std::string& id) {
    // Help and About open settings on the page named by their id; unknown ids do nothing.
    if (id == "settings")
        actions_.open_settings(std::nullopt);
    else if (id == "help" || id == "about")
        actions_.open_settings(id);
    else if (id == "quit")
        actions_.quit();
}

void Tray::on_left_click() {
    state_.journal.record("session", "toggle drawing requested", nlohmann::json{{"reason", "tray"}});
    actions_.toggle_drawing();
}

}  // namespace quillet
