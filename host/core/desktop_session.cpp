/*
 * Classifies the session from environment values that the caller has already read; neither
 * function reads the environment itself.
 */
#include "desktop_session.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace quillet {

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool is_wayland_session(const std::optional<std::string>& wayland_display, const std::optional<std::string>& session_type) {
    // A WAYLAND_DISPLAY that is set but empty does not count; XDG_SESSION_TYPE is then compared
    // without regard to case.
    if (wayland_display && !wayland_display->empty()) return true;
    return session_type && equal_ignoring_case(*session_type, "wayland");
}

bool is_gnome_desktop(const std::optional<std::string>& current_desktop) {
    if (!current_desktop) return false;
    std::string_view rest = *current_desktop;
    // Each colon-separated name is checked in turn: "ubuntu:GNOME" fails on "ubuntu", drops it
    // with its colon, then matches "GNOME". An empty value fails at once.
    while (true) {
        size_t colon = rest.find(':');
        if (equal_ignoring_case(rest.substr(0, colon), "GNOME")) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace quillet
