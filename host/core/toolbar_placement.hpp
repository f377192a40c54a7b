#pragma once
// Where the toolbar window goes: kept inside the overlay's monitor, and the
// window rectangle of a popup. Logical pixels unless a name says physical.
// The views go by the same panel size and margin (ui/src/shared/toolbarGeometry.ts);
// tests/fixtures/toolbar-geometry.json holds them, and the clamp's cases, for both.

#include <chrono>
#include <optional>

#include "monitor_geometry.hpp"

namespace quillet::toolbar {

inline constexpr double kPanelWidth = 320;
inline constexpr double kDefaultPanelHeight = 234;
inline constexpr double kMinPanelHeight = 64;          // a height below it is not usable
inline constexpr double kMargin = 8;                   // kept from every monitor edge
inline constexpr double kMoveThreshold = 0.5;          // smaller corrections are not applied
inline constexpr int32_t kFirstOffsetFromRight = 356;  // physical, right after creation
inline constexpr int32_t kFirstOffsetFromTop = 40;     // physical
inline constexpr int32_t kPopupMinPhysicalHeight = 96;
inline constexpr std::chrono::milliseconds kPopupSuppression{800};
inline constexpr double kWindowLogicalWidth = 340;
inline constexpr double kWindowLogicalHeight = 234;

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// The panel height to clamp with: the requested height when usable, else the
// window's own height when usable, else the default.
double panel_height(std::optional<double> requested, std::optional<double> window_height);

// The panel height cut down to what fits on the monitor inside the margins
// (never below the minimum usable height), so a popup cannot outgrow it.
double fit_height(double panel_height, const LogicalBounds& monitor);

// The point moved into the monitor so that the whole panel keeps the margin
// from every edge; on a monitor too small for that, the top-left margin wins.
Point clamp_into(Point p, const LogicalBounds& monitor, double panel_height);

// Whether a correction from `from` to `to` is big enough to apply.
bool worth_moving(Point from, Point to);

// The popup window at a logical point with the overlay's scale, in physical pixels.
PhysicalRect popup_rect(Point p, double panel_height, double overlay_scale);

// The toolbar's first position on a monitor, in physical pixels.
PhysicalPoint first_position(const PhysicalRect& monitor);

}  // namespace quillet::toolbar
