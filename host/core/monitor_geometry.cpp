/*
 * Pure helpers for monitor and window geometry. monitor_at picks the monitor containing a point,
 * or else the one whose pixel box is nearest by squared distance. fit_inside and the rounding
 * helpers work in 64-bit or double arithmetic and clamp back into 32 bits, and usable_scale keeps
 * every division by a scale factor finite.
 */
#include "monitor_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillet {

namespace {

// Distance along one axis from v to the range [lo, hi), taken as at least one pixel wide; 0 inside.
int64_t axis_distance(int64_t v, int64_t lo, int64_t hi) {
    // A zero-width range counts as the single pixel at lo: lo 10, hi 10 becomes hi 11, and v 12
    // gives 2.
    hi = std::max(hi, lo + 1);
    if (v < lo) return lo - v;
    // hi - 1 is the last pixel inside: for [0, 1920) and v 1925 the distance is 6.
    if (v >= hi) return v - (hi - 1);
    return 0;
}

}  // namespace

int32_t saturate_i32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t round_i32(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::round(v), lo, hi));
}

std::optional<PhysicalRect> monitor_at(std::span<const Monitor> monitors, PhysicalPoint p) {
    std::optional<PhysicalRect> best;
    // Squared distances of up to 2^33 per axis fit a double exactly enough to compare.
    double best_distance = std::numeric_limits<double>::infinity();
    for (const auto& m : monitors) {
        double dx = static_cast<double>(axis_distance(p.x, m.rect.x, right_edge(m.rect)));
        double dy = static_cast<double>(axis_distance(p.y, m.rect.y, bottom_edge(m.rect)));
        double d = dx * dx + dy * dy;
        // The strict comparison lets the earlier monitor win a tie.
        if (d < best_distance) {
            best_distance = d;
            best = m.rect;
        }
        // Zero means the point is inside, so no monitor can be nearer.
        if (d == 0) break;
    }
    return best;
}

std::optional<PhysicalRect> primary_monitor(std::span<const Monitor> monitors) {
    for (const auto& m : monitors)
        if (m.primary) return m.rect;
    if (monitors.empty()) return std::nullopt;
    return monitors.front().rect;
}

PhysicalRect fit_inside(const PhysicalRect& rect, const PhysicalRect& monitor) {
    uint32_t width = std::min(rect.width, monitor.width);
    uint32_t height = std::min(rect.height, monitor.height);
    // Width was capped first, so the bounds stay ordered and the rectangle moves only as far as
    // needed.
    auto x = std::clamp<int64_t>(rect.x, monitor.x, right_edge(monitor) - width);
    auto y = std::clamp<int64_t>(rect.y, monitor.y, bottom_edge(monitor) - height);
    return {saturate_i32(x), saturate_i32(y), width, height};
}

PhysicalRect overlay_rect(const PhysicalRect& monitor) {
    // Subtracting only from a positive height avoids unsigned wraparound at 0.
    uint32_t height = monitor.height > 0 ? monitor.height - 1 : 0;
    return {monitor.x, monitor.y, std::max<uint32_t>(monitor.width, 1), std::max<uint32_t>(height, 1)};
}

double usable_scale(std::optional<double> scale) {
    if (!scale || !std::isfinite(*scale) || *scale <= 0) return 1.0;
    return *scale;
}

LogicalBounds logical_bounds(const ScaledMonitor& monitor) {
    double s = usable_scale(monitor.scale);
    const auto& r = monitor.rect;
    return {r.x / s, r.y / s, r.width / s, r.height / s};
}

PointerPosition pointer_position(PhysicalPoint cursor, PhysicalPoint monitor_origin, double scale) {
    double s = usable_scale(scale);
    // Widening to 64 bits before subtracting keeps the difference of extreme coordinates from
    // overflowing.
    return {static_cast<double>(int64_t{cursor.x} - monitor_origin.x) / s, static_cast<double>(int64_t{cursor.y} - monitor_origin.y) / s,
            cursor.x, cursor.y};
}

}  // namespace quillet
