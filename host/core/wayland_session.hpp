#pragma once
// Whether the desktop session is a Wayland one, from the variables the
// session sets. Reads no environment itself: the caller hands the values in.

#include <optional>
#include <string_view>

namespace quillet {

// WAYLAND_DISPLAY names a display (set and not empty), or XDG_SESSION_TYPE is "wayland".
bool is_wayland_session(std::optional<std::string_view> wayland_display, std::optional<std::string_view> session_type);

}  // namespace quillet
