#pragma once
// Window icons on a window system with one icon list per window (X11's
// _NET_WM_ICON): the small glyph fills the list's small entry, which title
// bars use, and the large glyph its large entry, which taskbars and window
// switchers use.

#include <map>
#include <optional>

#include "platform/window_icons.hpp"
#include "windows.hpp"

namespace quillet {

class QtWindowIcons : public WindowIcons {
public:
    explicit QtWindowIcons(WindowRegistry& registry) : registry_(registry) {}

    Status set_small_icon(std::string_view label, TrayGlyph glyph) override;
    Status set_large_icon(std::string_view label, TrayGlyph glyph) override;

private:
    struct Glyphs {
        std::optional<TrayGlyph> small;
        std::optional<TrayGlyph> large;
    };
    // Builds the window's icon from both glyphs (one standing in for the other until it is set).
    Status apply(std::string_view label, Glyphs glyphs);

    WindowRegistry& registry_;
    std::map<QString, Glyphs> glyphs_;
};

}  // namespace quillet
