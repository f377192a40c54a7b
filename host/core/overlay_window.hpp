#pragma once
// The overlay window's host side: placement over the monitor under the
// cursor, transparency, the geometry event and its refresh schedule, and the
// geometry queries of the views.

#include <optional>
#include <string_view>

#include "monitor_geometry.hpp"
#include "platform/event_loop.hpp"
#include "platform/events.hpp"
#include "platform/screens.hpp"
#include "platform/window_service.hpp"

namespace quillet {

inline constexpr std::string_view kOverlayLabel = "overlay";
inline constexpr std::string_view kToolbarLabel = "toolbar";

// The monitor under the cursor; nothing when the cursor or the monitors cannot be read.
std::optional<PhysicalRect> monitor_under_cursor(Screens& screens);

// Runs on the event-loop thread.
class OverlayWindow {
public:
    OverlayWindow(WindowService& windows, Screens& screens, EventSink& events, EventLoop& loop)
        : windows_(windows), screens_(screens), events_(events), loop_(loop) {}

    // Sizes and moves the overlay over the monitor under the cursor (the primary
    // monitor when that cannot be found), one pixel shorter than the monitor,
    // topmost without activation; then makes it click-through and transparent.
    void place_on_cursor_monitor();
    // The physical rectangle the overlay was last placed on; nothing before the first placement.
    std::optional<PhysicalRect> placement() const { return placement_; }
    void apply_transparency();
    // "overlay-geometry-changed" with null to every view.
    void emit_geometry_changed();
    // Re-applies transparency and emits the geometry event about 50 ms, 200 ms,
    // 700 ms, 1.7 s and 3.7 s from now; never cancelled.
    void start_geometry_refresh();
    // The monitor holding the overlay's centre, else the one under the cursor.
    std::optional<PhysicalRect> confinement_monitor();
    // MonitorBounds of the overlay's current monitor.
    std::optional<LogicalBounds> monitor_logical_bounds();
    std::optional<PointerPosition> pointer_position();
    // The overlay's scale factor, 1.0 when unknown.
    double scale();

private:
    void refresh_pass(size_t index);

    WindowService& windows_;
    Screens& screens_;
    EventSink& events_;
    EventLoop& loop_;
    std::optional<PhysicalRect> placement_;
};

}  // namespace quillet
