#pragma once
// What kind of Linux desktop session the process runs in, from its environment.

#include <optional>
#include <string>

namespace quillet {

// A Wayland session: WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE says "wayland".
bool is_wayland_session(const std::optional<std::string>& wayland_display, const std::optional<std::string>& session_type);

// GNOME: one of the names in XDG_CURRENT_DESKTOP (a colon-separated list such
// as "ubuntu:GNOME") is "GNOME", in any case.
bool is_gnome_desktop(const std::optional<std::string>& current_desktop);

}  // namespace quillet
