/*
 * Either a non-empty Wayland display name or a session type of exactly "wayland" is enough.
 */
#include "wayland_session.hpp"

namespace quillet {

bool is_wayland_session(std::optional<std::string_view> wayland_display, std::optional<std::string_view> session_type) {
    return (wayland_display && !wayland_display->empty()) || session_type == "wayland";
}

}  // namespace quillet
