#pragma once
// The toolbar window's host side: created on first need, shown and hidden,
// kept inside the overlay's monitor, placed as a popup, stacked above the overlay.

#include <optional>

#include "app_state.hpp"
#include "overlay_window.hpp"
#include "toolbar_placement.hpp"

namespace quillet {

struct PopupRequest {
    bool visible = false;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> height;
};

// Runs on the event-loop thread.
class ToolbarWindow {
public:
    ToolbarWindow(WindowService& windows, Screens& screens, OverlayWindow& overlay, AppState& state, EventSink& events,
                  EventLoop& loop)
        : windows_(windows), screens_(screens), overlay_(overlay), state_(state), events_(events), loop_(loop) {}

    // Creates the window when there is none: hidden, at its first position on the monitor under the cursor.
    void ensure();
    // Shows (topmost, taking input, kept inside the overlay's monitor when the
    // toolbar is always visible) or hides the toolbar.
    void synchronise(bool show);
    // Re-stacks a visible toolbar directly above the overlay, activating neither.
    void raise_above_overlay();
    // set_toolbar_popup.
    void popup(const PopupRequest& request);

private:
    void keep_inside_monitor();
    void emit_positioned();

    WindowService& windows_;
    Screens& screens_;
    OverlayWindow& overlay_;
    AppState& state_;
    EventSink& events_;
    EventLoop& loop_;
};

}  // namespace quillet
