/*
 * Chooses the session path in a fixed order. A session that is not Wayland gives X11 with no
 * message; a user-set QT_QPA_PLATFORM is left to stand; a missing DISPLAY stops with an error
 * text; otherwise xcb is forced. Environment values quoted in the messages go through
 * printable_text.
 */
#include "session_choice.hpp"

#include <fmt/format.h>

#include "common/printable_text.hpp"
#include "desktop_session.hpp"

namespace quillet {

namespace {

std::optional<std::string> set_value(const std::optional<std::string>& value) {
    // An empty value counts as unset, so a DISPLAY set to an empty string takes the NoXDisplay
    // path.
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// How the session names itself in the log line.
std::string wayland_session_name(const SessionEnvironment& e) {
    if (auto display = set_value(e.wayland_display)) return fmt::format("Wayland session (WAYLAND_DISPLAY={})", printable_text(*display));
    return "Wayland session (XDG_SESSION_TYPE=wayland)";
}

}  // namespace

SessionChoice choose_session(const SessionEnvironment& e) {
    auto x_display = set_value(e.x_display);
    bool wayland = is_wayland_session(e.wayland_display, e.session_type);
    if (!wayland) return {SessionPath::X11, std::nullopt, {}};
    std::string session = wayland_session_name(e);
    // The user's platform wins even when DISPLAY is set, and no platform is forced in that case.
    if (auto platform = set_value(e.qt_platform)) {
        return {SessionPath::UserPlatform, std::nullopt,
                fmt::format("{}: the Qt platform the user chose (QT_QPA_PLATFORM={})", session, printable_text(*platform))};
    }
    if (!x_display) {
        return {SessionPath::NoXDisplay, std::nullopt,
                fmt::format("{} without XWayland: Quillet draws through XWayland and there is no X display (DISPLAY is not set). "
                            "Enable XWayland in the compositor and start Quillet again.",
                            session)};
    }
    return {SessionPath::XWayland, "xcb",
            fmt::format("{}: XWayland (DISPLAY={}) with the X11 backend", session, printable_text(*x_display))};
}

}  // namespace quillet
