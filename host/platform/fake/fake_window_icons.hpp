/*
 * Holds each window's glyphs in a map keyed by label. Setting one size leaves the other as it was.
 */
#pragma once
#include <map>
#include <optional>
#include <string>

#include "platform/window_icons.hpp"

namespace quillet {

// Keeps each window's small and large glyph; `error` makes every call fail.
class FakeWindowIcons : public WindowIcons {
public:
    struct Icons {
        std::optional<TrayGlyph> small;
        std::optional<TrayGlyph> large;
    };

    Status set_small_icon(std::string_view label, TrayGlyph glyph) override {
        if (error) return Error{*error};
        // operator[] creates the entry for an unknown label, so no window has to exist first.
        icons[std::string(label)].small = glyph;
        return ok_status();
    }
    Status set_large_icon(std::string_view label, TrayGlyph glyph) override {
        if (error) return Error{*error};
        icons[std::string(label)].large = glyph;
        return ok_status();
    }

    // std::less<> lets lookups take a string_view without building a string.
    std::map<std::string, Icons, std::less<>> icons;
    std::optional<std::string> error;
};

}  // namespace quillet
