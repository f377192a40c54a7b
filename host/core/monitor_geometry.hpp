#pragma once
// Rules on monitor and window geometry: finding the monitor, placing the
// overlay, converting between physical and logical pixels.

#include <cstdint>
#include <optional>
#include <span>

#include "common/geometry.hpp"

namespace quillet {

// Clamps into the signed 32-bit range.
int32_t saturate_i32(int64_t v);
// Rounds to the nearest integer, clamped into the signed 32-bit range; NaN gives 0.
int32_t round_i32(double v);

// The monitor that contains p, or else the one nearest to it; nothing when the list is empty.
std::optional<PhysicalRect> monitor_at(std::span<const Monitor> monitors, PhysicalPoint p);
// The primary monitor, or the first one when none is marked; nothing when the list is empty.
std::optional<PhysicalRect> primary_monitor(std::span<const Monitor> monitors);

// The rectangle made no larger than the monitor and moved the least so that it lies inside it.
PhysicalRect fit_inside(const PhysicalRect& rect, const PhysicalRect& monitor);

// Where the overlay goes on a monitor: the full width, one pixel less than the
// full height, and never smaller than 1 x 1.
PhysicalRect overlay_rect(const PhysicalRect& monitor);

// A scale factor that is safe to divide by: anything not finite or not positive reads as 1.0.
double usable_scale(std::optional<double> scale);

LogicalBounds logical_bounds(const ScaledMonitor& monitor);

// The cursor at physical `cursor` on a monitor whose top-left is `monitor_origin`, with the overlay's scale.
PointerPosition pointer_position(PhysicalPoint cursor, PhysicalPoint monitor_origin, double scale);

}  // namespace quillet
