#pragma once
// Which way Quillet reaches the screen, decided from the session's environment
// before the toolkit starts. On a Wayland session the overlay needs what only
// X11 gives a client (a window placed and kept above the others, pointer
// barriers, global keys), so it runs on the session's XWayland with the X11
// backend; without an X display it cannot work and says so.

#include <optional>
#include <string>

namespace quillet {

// The variables the choice reads; an empty value counts as unset.
struct SessionEnvironment {
    std::optional<std::string> wayland_display;  // WAYLAND_DISPLAY
    std::optional<std::string> session_type;     // XDG_SESSION_TYPE
    std::optional<std::string> x_display;        // DISPLAY
    std::optional<std::string> qt_platform;      // QT_QPA_PLATFORM, set by the user
};

enum class SessionPath {
    X11,           // not a Wayland session (X11, Windows): the toolkit's own choice stands, nothing to say
    XWayland,      // a Wayland session with an X display: the xcb platform is forced
    UserPlatform,  // a Wayland session where the user chose the platform
    NoXDisplay,    // a Wayland session without an X display: Quillet cannot start
};

struct SessionChoice {
    SessionPath path;
    std::optional<std::string> platform;  // the Qt platform to set, when one is forced
    std::string message;                  // the start-up log line (none for X11), or the error text for NoXDisplay
};

SessionChoice choose_session(const SessionEnvironment& environment);

}  // namespace quillet
