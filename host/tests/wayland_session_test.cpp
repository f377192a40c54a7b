/*
 * Checks that is_wayland_session combines an optional display name and an optional session type
 * into one yes-or-no answer.
 */
#include <gtest/gtest.h>

#include "core/wayland_session.hpp"

using namespace quillet;

namespace {

TEST(WaylandSession, ADisplayNameOrTheSessionTypeSaysSo) {
    struct Case {
        std::optional<std::string_view> wayland_display;
        std::optional<std::string_view> session_type;
        bool wayland;
    };
    // A non-empty display name wins even over "x11". An empty display name counts as unset and
    // defers to the session type. The type must equal "wayland" exactly, so "Wayland" fails.
    for (const auto& c :
         {Case{std::nullopt, std::nullopt, false}, Case{"wayland-0", std::nullopt, true},
          Case{"", std::nullopt, false},  // set but empty names no display
          Case{std::nullopt, "wayland", true}, Case{std::nullopt, "x11", false}, Case{std::nullopt, "tty", false}, Case{"", "x11", false},
          Case{"wayland-1", "x11", true}, Case{"", "wayland", true}, Case{std::nullopt, "Wayland", false}}) {
        // value_or prints "(unset)" for a missing value.
        EXPECT_EQ(is_wayland_session(c.wayland_display, c.session_type), c.wayland)
            << c.wayland_display.value_or("(unset)") << " / " << c.session_type.value_or("(unset)");
    }
}

}  // namespace
