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

// What the toolbar view asks of its own window, in logical pixels; a position
// needs both x and y, a size both width and height.
struct ViewPlacement {
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> width;
    std::optional<double> height;
};

// The toolbar window's outer rectangle in physical pixels, with its scale factor.
struct ToolbarGeometry {
    PhysicalPoint position;
    PhysicalSize size;
    double scale = 1.0;
};

// Runs on the event-loop thread.
class ToolbarWindow {
public:
    ToolbarWindow(WindowService& windows, Screens& screens, OverlayWindow& overlay, AppState& state, EventSink& events, EventLoop& loop)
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
    // set_toolbar_window_geometry: the view moves or sizes its own window, with
    // the toolbar's scale, kept on the monitor under the window's top-left corner and no
    // larger than it. The first size means the view has drawn its panel:
    // a show asked for before then happens now, so the window is never shown empty.
    void place_from_view(const ViewPlacement& placement);
    // get_toolbar_window_geometry; nothing without a window or when the window cannot tell.
    std::optional<ToolbarGeometry> geometry() const;

private:
    void keep_inside_monitor();
    void emit_positioned();

    WindowService& windows_;
    Screens& screens_;
    OverlayWindow& overlay_;
    AppState& state_;
    EventSink& events_;
    EventLoop& loop_;
    bool has_content_ = false;   // the view has sized the window to its panel
    bool show_pending_ = false;  // shown once the view has content
};

}  // namespace quillet
