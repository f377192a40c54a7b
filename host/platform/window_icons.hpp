#pragma once
// The icons of a window by label: a small one for its title bar and a large
// one for the taskbar and the window switcher, each one of the two glyphs.

#include <string_view>

#include "common/result.hpp"
#include "tray_icon.hpp"

namespace quillet {

class WindowIcons {
public:
    virtual ~WindowIcons() = default;
    // On the event-loop thread: the window's small (title-bar) icon becomes the glyph, its large
    // icon stays; fails when there is no such window or the glyph's image cannot be loaded.
    virtual Status set_small_icon(std::string_view label, TrayGlyph glyph) = 0;
    // On the event-loop thread: the window's large (taskbar) icon becomes the glyph, its small
    // icon stays; fails as set_small_icon does.
    virtual Status set_large_icon(std::string_view label, TrayGlyph glyph) = 0;
};

}  // namespace quillet
