/*
 * Keeps every value the tray was given in public members and stores the two callbacks from
 * set_handlers. click and choose therefore work only after set_handlers has run. When show_error
 * or glyph_error is set, show or set_glyph fails with that text and leaves shown and glyph as they
 * were.
 */
#pragma once
#include <optional>

#include "platform/tray_icon.hpp"

namespace quillet {

// Keeps what the tray was given; `click` and `choose` stand in for the user.
class FakeTrayIcon : public TrayIcon {
public:
    void set_handlers(std::function<void(const std::string&)> on_menu, std::function<void()> on_left_click) override {
        menu_handler = std::move(on_menu);
        click_handler = std::move(on_left_click);
    }
    Status show(TrayGlyph g) override {
        if (show_error) return Error{*show_error};
        shown = true;
        glyph = g;
        return ok_status();
    }
    void set_menu(const std::vector<TrayMenuItem>& m, const std::string& t) override {
        items = m;
        tooltip = t;
    }
    Status set_glyph(TrayGlyph g) override {
        if (glyph_error) return Error{*glyph_error};
        glyph = g;
        return ok_status();
    }

    // Calls the stored handler directly; before set_handlers the empty std::function throws
    // std::bad_function_call.
    void click() { click_handler(); }
    void choose(const std::string& id) { menu_handler(id); }

    bool shown = false;
    // Empty until show or set_glyph succeeds.
    std::optional<TrayGlyph> glyph;
    std::vector<TrayMenuItem> items;
    std::string tooltip;
    std::optional<std::string> show_error;
    std::optional<std::string> glyph_error;
    std::function<void(const std::string&)> menu_handler;
    std::function<void()> click_handler;
};

}  // namespace quillet
