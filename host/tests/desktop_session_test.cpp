/*
 * Checks how is_wayland_session and is_gnome_desktop read optional text values, where an unset
 * value and an empty one must be told apart from real entries.
 */
#include <gtest/gtest.h>

#include "core/desktop_session.hpp"

using namespace quillet;

namespace {

using Text = std::optional<std::string>;

TEST(DesktopSession, WaylandFromEitherVariable) {
    struct Case {
        Text wayland_display, session_type;
        bool wayland;
    };
    // A non-empty display value alone is enough, as is a session type of wayland in any letter
    // case. An empty display with x11 is not Wayland, and neither is a pair of empty values.
    const Case cases[] = {
        {"wayland-0", std::nullopt, true},
        {std::nullopt, "wayland", true},
        {std::nullopt, "Wayland", true},
        {"", "x11", false},
        {std::nullopt, "x11", false},
        {std::nullopt, std::nullopt, false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_wayland_session(c.wayland_display, c.session_type), c.wayland)
            << c.wayland_display.value_or("(unset)") << " / " << c.session_type.value_or("(unset)");
}

TEST(DesktopSession, GnomeIsOneEntryOfTheList) {
    struct Case {
        Text current_desktop;
        bool gnome;
    };
    // The desktop value is a colon-separated list, and a match needs one whole entry equal to
    // GNOME ignoring case. GNOME-Flashback and XGNOME only contain the word, and an empty trailing
    // entry counts for nothing.
    const Case cases[] = {
        {"GNOME", true},
        {"ubuntu:GNOME", true},
        {"GNOME:ubuntu", true},
        {"gnome", true},
        {"GNOME-Classic:GNOME", true},
        {"GNOME-Flashback", false},
        {"KDE", false},
        {"sway", false},
        {"XGNOME", false},
        {"", false},
        {std::nullopt, false},
        {"ubuntu:", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_gnome_desktop(c.current_desktop), c.gnome) << c.current_desktop.value_or("(unset)");
}

}  // namespace
