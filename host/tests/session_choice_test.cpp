/*
 * Table-driven test of choose_session: each row gives the four environment values, which the
 * expected messages show are WAYLAND_DISPLAY, XDG_SESSION_TYPE, DISPLAY and QT_QPA_PLATFORM in
 * that order. For each row it checks the chosen path, the Qt platform to force and the message.
 * The rows pin down when a session counts as Wayland, which variable the message names, and the
 * order in which the user's platform and the X display are weighed.
 */
#include <gtest/gtest.h>

#include "core/session_choice.hpp"

namespace quillet {
namespace {

// One row: a name shown on failure, the input environment, the expected path, the platform to
// force (nullopt when none is forced) and the expected message ("" for plain X11 sessions).
struct Case {
    const char* name;
    SessionEnvironment environment;
    SessionPath path;
    std::optional<std::string> platform;
    const char* message;
};

TEST(SessionChoice, FollowsTheSessionTheXDisplayAndTheUsersPlatform) {
    using std::nullopt;
    // As the rows show, a session is Wayland when WAYLAND_DISPLAY is non-empty or XDG_SESSION_TYPE
    // is "wayland", and the message names WAYLAND_DISPLAY whenever it is set. Within Wayland, a
    // non-empty QT_QPA_PLATFORM wins even with no X display. Otherwise a non-empty DISPLAY gives
    // XWayland with "xcb", and an unset or empty one gives NoXDisplay. Control characters in the
    // echoed values are written out as \n and \r.
    const Case cases[] = {
        {"X11 session", {nullopt, "x11", ":0", nullopt}, SessionPath::X11, nullopt, ""},
        {"no session type at all", {nullopt, nullopt, ":1", nullopt}, SessionPath::X11, nullopt, ""},
        {"empty Wayland display is no Wayland session", {"", "tty", ":0", nullopt}, SessionPath::X11, nullopt, ""},
        {"a Qt platform on X11 is left alone", {nullopt, "x11", ":0", "wayland"}, SessionPath::X11, nullopt, ""},
        {"Wayland display with XWayland",
         {"wayland-1", nullopt, ":0", nullopt},
         SessionPath::XWayland,
         "xcb",
         "Wayland session (WAYLAND_DISPLAY=wayland-1): XWayland (DISPLAY=:0) with the X11 backend"},
        {"session type alone with XWayland",
         {nullopt, "wayland", ":2", nullopt},
         SessionPath::XWayland,
         "xcb",
         "Wayland session (XDG_SESSION_TYPE=wayland): XWayland (DISPLAY=:2) with the X11 backend"},
        {"both, empty user platform",
         {"wayland-0", "wayland", ":0", ""},
         SessionPath::XWayland,
         "xcb",
         "Wayland session (WAYLAND_DISPLAY=wayland-0): XWayland (DISPLAY=:0) with the X11 backend"},
        {"user platform wins",
         {"wayland-0", "wayland", ":0", "wayland"},
         SessionPath::UserPlatform,
         nullopt,
         "Wayland session (WAYLAND_DISPLAY=wayland-0): the Qt platform the user chose (QT_QPA_PLATFORM=wayland)"},
        {"user platform wins without X too",
         {"wayland-0", nullopt, nullopt, "offscreen"},
         SessionPath::UserPlatform,
         nullopt,
         "Wayland session (WAYLAND_DISPLAY=wayland-0): the Qt platform the user chose (QT_QPA_PLATFORM=offscreen)"},
        {"no X display",
         {"wayland-0", "wayland", nullopt, nullopt},
         SessionPath::NoXDisplay,
         nullopt,
         "Wayland session (WAYLAND_DISPLAY=wayland-0) without XWayland: Quillet draws through XWayland and there is no X display "
         "(DISPLAY is not set). Enable XWayland in the compositor and start Quillet again."},
        {"empty X display",
         {nullopt, "wayland", "", nullopt},
         SessionPath::NoXDisplay,
         nullopt,
         "Wayland session (XDG_SESSION_TYPE=wayland) without XWayland: Quillet draws through XWayland and there is no X display "
         "(DISPLAY is not set). Enable XWayland in the compositor and start Quillet again."},
        {"a line break in a variable stays on the line",
         {"w\n1", nullopt, ":0\r", nullopt},
         SessionPath::XWayland,
         "xcb",
         "Wayland session (WAYLAND_DISPLAY=w\\n1): XWayland (DISPLAY=:0\\r) with the X11 backend"},
    };
    // Every expectation streams c.name, so a failure names the row that broke.
    for (const auto& c : cases) {
        auto choice = choose_session(c.environment);
        EXPECT_EQ(choice.path, c.path) << c.name;
        EXPECT_EQ(choice.platform, c.platform) << c.name;
        EXPECT_EQ(choice.message, c.message) << c.name;
    }
}

}  // namespace
}  // namespace quillet
