/*
 * Gives GoogleTest a PrintTo overload for each geometry record in its own namespace, where
 * GoogleTest finds it through argument-dependent lookup. Failed comparisons then print coordinates
 * and sizes in place of raw bytes.
 */
#pragma once
// Readable test failure messages for the geometry records.

#include <ostream>

#include "core/monitor_geometry.hpp"
#include "core/toolbar_placement.hpp"

namespace quillet {

inline void PrintTo(const PhysicalPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const PhysicalSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }
inline void PrintTo(const PhysicalRect& r, std::ostream* os) { *os << "(" << r.x << ", " << r.y << ") " << r.width << "x" << r.height; }
// x and y are printed as left and top, the edges they hold in logical bounds.
inline void PrintTo(const LogicalBounds& b, std::ostream* os) {
    *os << "{left " << b.x << ", top " << b.y << ", " << b.width << "x" << b.height << "}";
}
inline void PrintTo(const PointerPosition& p, std::ostream* os) {
    *os << "{x " << p.x << ", y " << p.y << ", screen " << p.screen_x << "," << p.screen_y << "}";
}

namespace toolbar {
// This overload sits inside namespace toolbar because lookup searches the namespace of
// toolbar::Point.
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace toolbar

}  // namespace quillet
