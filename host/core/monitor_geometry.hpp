#pragma once
// Monitor and window geometry: physical desktop pixels for placement,
// confinement and capture; logical pixels (physical / scale) for the views.

#include <cstdint>
#include <optional>
#include <span>

namespace quillet {

struct PhysicalPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PhysicalPoint&) const = default;
};

struct PhysicalSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

// A monitor or window rectangle: top-left corner and size.
struct PhysicalRect {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const PhysicalRect&) const = default;
};

struct Monitor {
    PhysicalRect rect;  // the whole monitor, taskbar or panels included
    bool primary = false;
};

// A monitor as a window sees it: its rectangle and its scale factor.
struct ScaledMonitor {
    PhysicalRect rect;
    double scale = 1.0;
};

// MonitorBounds: the overlay's monitor in logical pixels.
struct LogicalBounds {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const LogicalBounds&) const = default;
};

struct PointerPosition {
    double x = 0;  // logical, relative to the top-left of the monitor under the cursor
    double y = 0;
    int32_t screen_x = 0;  // physical desktop position
    int32_t screen_y = 0;
    bool operator==(const PointerPosition&) const = default;
};

// Right and bottom edges (exclusive), widened so they never overflow.
inline int64_t right_edge(const PhysicalRect& r) { return int64_t{r.x} + r.width; }
inline int64_t bottom_edge(const PhysicalRect& r) { return int64_t{r.y} + r.height; }

// Clamps into the signed 32-bit range.
int32_t saturate_i32(int64_t v);
// Rounds to the nearest integer, clamped into the signed 32-bit range; NaN gives 0.
int32_t round_i32(double v);

// The monitor that contains p, or else the one nearest to it; nothing when the list is empty.
std::optional<PhysicalRect> monitor_at(std::span<const Monitor> monitors, PhysicalPoint p);
// The primary monitor, or the first one when none is marked; nothing when the list is empty.
std::optional<PhysicalRect> primary_monitor(std::span<const Monitor> monitors);

// Where the overlay goes on a monitor: the full width, one pixel less than the
// full height, and never smaller than 1 x 1.
PhysicalRect overlay_rect(const PhysicalRect& monitor);

// A scale factor that is safe to divide by: anything not finite or not positive reads as 1.0.
double usable_scale(std::optional<double> scale);

LogicalBounds logical_bounds(const ScaledMonitor& monitor);

// The cursor at physical `cursor` on a monitor whose top-left is `monitor_origin`, with the overlay's scale.
PointerPosition pointer_position(PhysicalPoint cursor, PhysicalPoint monitor_origin, double scale);

}  // namespace quillet
