/*
 * Places the overlay window through WindowService under its label and answers the views' geometry
 * questions from Screens and that window. place_on_cursor_monitor records the rectangle it used in
 * placement_. The refresh schedule chains itself, with each pass posting the next, so its delays
 * add up.
 */
#include "overlay_window.hpp"

#include <array>

#include <spdlog/spdlog.h>

namespace quillet {

namespace {

// Sleeps between the passes of the geometry refresh schedule.
constexpr std::array<std::chrono::milliseconds, 5> kRefreshDelays{std::chrono::milliseconds{50}, std::chrono::milliseconds{150},
                                                                  std::chrono::milliseconds{500}, std::chrono::milliseconds{1000},
                                                                  std::chrono::milliseconds{2000}};

}  // namespace

std::optional<PhysicalRect> monitor_under_cursor(Screens& screens) {
    auto cursor = screens.cursor_position();
    if (!cursor) return std::nullopt;
    return monitor_at(screens.monitors(), *cursor);
}

void OverlayWindow::place_on_cursor_monitor() {
    // Without an overlay window nothing happens and placement_ keeps its old value. Without any
    // monitor the move is skipped, but click-through and transparency are still applied.
    if (!windows_.exists(kOverlayLabel)) return;
    auto monitor = monitor_under_cursor(screens_);
    if (!monitor) monitor = primary_monitor(screens_.monitors());
    if (monitor) {
        placement_ = overlay_rect(*monitor);
        windows_.place_topmost(kOverlayLabel, *placement_);
    }
    windows_.set_ignore_cursor_events(kOverlayLabel, true);
    apply_transparency();
}

void OverlayWindow::apply_transparency() { windows_.set_transparent_background(kOverlayLabel); }

void OverlayWindow::emit_geometry_changed() {
    auto sent = events_.emit_all("overlay-geometry-changed", nullptr);
    if (!sent) spdlog::warn("Failed to emit overlay-geometry-changed: {}", sent.error());
}

void OverlayWindow::start_geometry_refresh() { refresh_pass(0); }

void OverlayWindow::refresh_pass(size_t index) {
    if (index >= kRefreshDelays.size()) return;
    // The posted work captures this, so the window object must outlive the last pass, which runs
    // about 3.7 s after the start.
    loop_.post_after(kRefreshDelays[index], [this, index] {
        apply_transparency();
        emit_geometry_changed();
        refresh_pass(index + 1);
    });
}

std::optional<PhysicalRect> OverlayWindow::confinement_monitor() {
    auto position = windows_.outer_position(kOverlayLabel);
    auto size = windows_.outer_size(kOverlayLabel);
    if (position && size) {
        // The centre is summed in 64 bits and saturated back to 32, so a large position or size
        // cannot overflow; a window at x 1920 that is 1920 wide gives a centre x of 2880.
        PhysicalPoint centre{saturate_i32(int64_t{position->x} + size->width / 2), saturate_i32(int64_t{position->y} + size->height / 2)};
        if (auto monitor = monitor_at(screens_.monitors(), centre)) return monitor;
    }
    // Reached when the window's position or size is unknown, or when its centre lies on no
    // monitor.
    return monitor_under_cursor(screens_);
}

std::optional<LogicalBounds> OverlayWindow::monitor_logical_bounds() {
    auto monitor = windows_.current_monitor(kOverlayLabel);
    if (!monitor) return std::nullopt;
    return logical_bounds(*monitor);
}

std::optional<PointerPosition> OverlayWindow::pointer_position() {
    auto cursor = screens_.cursor_position();
    if (!cursor) return std::nullopt;
    auto monitor = monitor_under_cursor(screens_);
    if (!monitor) return std::nullopt;
    auto scale = windows_.scale_factor(kOverlayLabel);
    if (!scale) return std::nullopt;
    return quillet::pointer_position(*cursor, {monitor->x, monitor->y}, *scale);
}

double OverlayWindow::scale() { return usable_scale(windows_.scale_factor(kOverlayLabel)); }

}  // namespace quillet
