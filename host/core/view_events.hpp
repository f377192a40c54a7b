#pragma once
// The events the overlay and toolbar views send each other through the host.
// The host relays these and nothing else from a view: every other event name
// ("config-changed", "overlay-mode-changed", ...) is the host's own to send.

#include <algorithm>
#include <array>
#include <string_view>

namespace quillet {

inline constexpr std::array<std::string_view, 9> kViewRelayedEvents{
    "toolbar-action",     "overlay-state-sync",    "overlay-state-request", "toolbar-panel-hover",    "toolbar-dragging",
    "toolbar-pointer-up", "toolbar-window-closed", "toolbar-panel-height",  "overlay-pointer-screen",
};

inline bool is_view_relayed_event(std::string_view event) {
    return std::find(kViewRelayedEvents.begin(), kViewRelayedEvents.end(), event) != kViewRelayedEvents.end();
}

}  // namespace quillet
