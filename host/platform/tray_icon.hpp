#pragma once
// The notification-area (tray) icon with its menu.

#include <functional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace quillet {

// White outline glyph for dark panels, black for light ones.
enum class TrayGlyph { White, Black };

struct TrayMenuItem {
    std::string id;
    std::string label;
    bool separator_before = false;
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Called once on the event-loop thread before anything else: receives menu
    // choices (the item's id) and left clicks on the icon, on the event-loop thread.
    // A left click never opens the menu.
    virtual void set_handlers(std::function<void(const std::string& id)> on_menu, std::function<void()> on_left_click) = 0;
    // On the event-loop thread: puts the icon in the notification area with the
    // glyph; fails when no notification area can take it.
    virtual Status show(TrayGlyph glyph) = 0;
    // On the event-loop thread: replaces the menu and the tooltip.
    virtual void set_menu(const std::vector<TrayMenuItem>& items, const std::string& tooltip) = 0;
    // On the event-loop thread: replaces the glyph; fails when its image cannot be loaded.
    virtual Status set_glyph(TrayGlyph glyph) = 0;
};

}  // namespace quillet
