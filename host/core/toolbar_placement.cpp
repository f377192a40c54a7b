/*
 * Pure geometry for the toolbar: it picks a usable panel height, fits the panel inside a monitor's
 * margins, and converts logical placements to physical rectangles.
 */
#include "toolbar_placement.hpp"

#include <algorithm>
#include <cmath>

namespace quillet::toolbar {

namespace {

// Rejects a missing, NaN, infinite or below-64 height.
bool usable(std::optional<double> height) { return height && std::isfinite(*height) && *height >= kMinPanelHeight; }

// Clamps v into [lo, hi] (lo <= hi); NaN goes to lo.
double clamp_axis(double v, double lo, double hi) { return std::fmin(std::fmax(v, lo), hi); }

}  // namespace

double panel_height(std::optional<double> requested, std::optional<double> window_height) {
    if (usable(requested)) return *requested;
    if (usable(window_height)) return *window_height;
    return kDefaultPanelHeight;
}

// On a 200-high monitor a 234 panel becomes 184; on a 60-high one, max(44, 64) keeps 64.
double fit_height(double h, const LogicalBounds& m) { return std::fmin(h, std::fmax(m.height - 2 * kMargin, kMinPanelHeight)); }

Point clamp_into(Point p, const LogicalBounds& m, double h) {
    double min_x = m.x + kMargin;
    double min_y = m.y + kMargin;
    // For x=0, width 1920: max_x is 1592. The max stops max falling below min on a narrow monitor.
    double max_x = std::max(m.x + m.width - kPanelWidth - kMargin, min_x);
    double max_y = std::max(m.y + m.height - h - kMargin, min_y);
    return {clamp_axis(p.x, min_x, max_x), clamp_axis(p.y, min_y, max_y)};
}

bool worth_moving(Point from, Point to) { return std::abs(to.x - from.x) >= kMoveThreshold || std::abs(to.y - from.y) >= kMoveThreshold; }

PhysicalRect popup_rect(Point p, double h, double s) {
    // Both sides are kept to at least one physical pixel, and height to at least 96 before the
    // one-pixel trim.
    int32_t width = std::max(round_i32(kPanelWidth * s), 1);
    int32_t height = std::max(round_i32(h * s), kPopupMinPhysicalHeight) - 1;
    return {round_i32(p.x * s), round_i32(p.y * s), static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

PhysicalPoint first_position(const PhysicalRect& monitor) {
    // The 64-bit sums are saturated back into int32 range.
    return {saturate_i32(right_edge(monitor) - kFirstOffsetFromRight), saturate_i32(int64_t{monitor.y} + kFirstOffsetFromTop)};
}

}  // namespace quillet::toolbar
