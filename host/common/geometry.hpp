#pragma once
// Monitor and window geometry: physical desktop pixels for placement,
// confinement and capture; logical pixels (physical / scale) for the views.

#include <cstdint>

namespace quillet {

// One shape each for points, sizes and rectangles; the aliases below fix the unit.
template <class T>
struct Point {
    T x{};
    T y{};
    bool operator==(const Point&) const = default;
};

template <class T>
struct Size {
    T width{};
    T height{};
    bool operator==(const Size&) const = default;
};

// Top-left corner and size.
template <class Coord, class Extent>
struct Rect {
    Coord x{};
    Coord y{};
    Extent width{};
    Extent height{};
    bool operator==(const Rect&) const = default;
};

using PhysicalPoint = Point<int32_t>;
using PhysicalSize = Size<uint32_t>;
using PhysicalRect = Rect<int32_t, uint32_t>;  // a monitor or a window on the desktop

struct Monitor {
    PhysicalRect rect;  // the whole monitor, taskbar or panels included
    bool primary = false;
};

// A monitor as a window sees it: its rectangle and its scale factor.
struct ScaledMonitor {
    PhysicalRect rect;
    double scale = 1.0;
};

// MonitorBounds: the overlay's monitor in logical pixels (x and y are sent as "left" and "top").
using LogicalBounds = Rect<double, double>;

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

}  // namespace quillet
