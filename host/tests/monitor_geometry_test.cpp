/*
 * Pins down the geometry behind the overlay and its toolbar: the overlay's rectangle on a monitor,
 * the monitor chosen for a point or as primary, division by the monitor scale, pointer
 * coordinates, rounding that saturates at int32 limits, and the toolbar's clamping, move
 * threshold, panel height, popup rectangle and first position. Each test feeds literal inputs and
 * compares whole structs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/monitor_geometry.hpp"
#include "core/toolbar_placement.hpp"
#include "geometry_printers.hpp"

using namespace quillet;

namespace {

// The overlay is the monitor one row short (1920x1080 gives 1920x1079), but a 1-row monitor keeps
// its row and a 0x0 one becomes 1x1.
TEST(OverlayRect, FullWidthOneRowShortNeverEmpty) {
    struct Case {
        PhysicalRect monitor;
        PhysicalRect expected;
    };
    for (auto c : {Case{{0, 0, 1920, 1080}, {0, 0, 1920, 1079}}, Case{{-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1023}},
                   Case{{0, 0, 1920, 1}, {0, 0, 1920, 1}}, Case{{10, 20, 0, 0}, {10, 20, 1, 1}}}) {
        EXPECT_EQ(overlay_rect(c.monitor), c.expected) << c.monitor.width << "x" << c.monitor.height;
    }
}

// Monitors are a 1920x1080 primary at 0, a 1280x1024 one at 1920 and one at -1280. Edges are
// half-open: x 1919 belongs to the primary and 1920 to the right monitor. A point outside every
// monitor takes the nearest, e.g. (2500,1050) lies below the 1024-tall right monitor and still
// gets it. An empty list gives nothing.
TEST(MonitorAt, ContainingMonitorElseTheNearestElseNothing) {
    std::vector<Monitor> monitors{{{0, 0, 1920, 1080}, true}, {{1920, 0, 1280, 1024}, false}, {{-1280, 0, 1280, 1024}, false}};
    struct Case {
        PhysicalPoint p;
        int32_t expected_x;
    };
    for (auto c : {Case{{0, 0}, 0}, Case{{1919, 1079}, 0}, Case{{1920, 0}, 1920}, Case{{-1, 500}, -1280},
                   Case{{3300, 100}, 1920},   // right of everything
                   Case{{2500, 1050}, 1920},  // below the shorter right monitor, nearest is still that one
                   Case{{100, -50}, 0}}) {
        auto m = monitor_at(monitors, c.p);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->x, c.expected_x) << c.p.x << "," << c.p.y;
    }
    EXPECT_FALSE(monitor_at({}, {0, 0}));
}

// A monitor marked primary wins wherever it sits in the list; with none marked, the first entry is
// returned.
TEST(PrimaryMonitor, MarkedOneElseTheFirst) {
    std::vector<Monitor> monitors{{{1920, 0, 1280, 1024}, false}, {{0, 0, 1920, 1080}, true}};
    EXPECT_EQ(primary_monitor(monitors)->x, 0);
    monitors[1].primary = false;
    EXPECT_EQ(primary_monitor(monitors)->x, 1920);
    EXPECT_FALSE(primary_monitor({}));
}

// The origin is divided as well as the size: 1920/2 puts the second monitor's logical left at 960,
// and 3840/1.5 gives 2560.
TEST(LogicalBounds, DividesByTheMonitorScale) {
    EXPECT_EQ(logical_bounds({{0, 0, 3840, 2160}, 1.5}), (LogicalBounds{0, 0, 2560, 1440}));
    EXPECT_EQ(logical_bounds({{1920, 0, 2560, 1440}, 2.0}), (LogicalBounds{960, 0, 1280, 720}));
    // A scale that cannot be divided by reads as 1.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(logical_bounds({{0, 0, 1920, 1080}, bad}), (LogicalBounds{0, 0, 1920, 1080})) << bad;
}

// The logical pair is relative to the monitor origin and divided by its scale: (2500-1920)/1.25 =
// 464 and 300/1.25 = 240. The last pair stays physical desktop coordinates.
TEST(PointerPosition, LogicalWithinTheMonitorPhysicalOnTheDesktop) {
    EXPECT_EQ(pointer_position({2500, 300}, {1920, 0}, 1.25), (PointerPosition{464, 240, 2500, 300}));
    EXPECT_EQ(pointer_position({-600, 500}, {-1280, 0}, 1.0), (PointerPosition{680, 500, -600, 500}));
}

// Halves round away from zero, out-of-range values clamp to the int32 limits, and NaN gives 0.
TEST(Rounding, SaturatesInsteadOfOverflowing) {
    EXPECT_EQ(round_i32(2.5), 3);
    EXPECT_EQ(round_i32(-2.5), -3);
    EXPECT_EQ(round_i32(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(round_i32(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(round_i32(std::nan("")), 0);
    EXPECT_EQ(saturate_i32(int64_t{1} << 40), std::numeric_limits<int32_t>::max());
}

// The ordinary cases are in tests/fixtures/toolbar-geometry.json, shared with the views.
TEST(ToolbarPlacement, ClampTakesNonFiniteCoordinatesToTheEdges) {
    const LogicalBounds monitor{0, 0, 1920, 1080};
    struct Case {
        const char* name;
        toolbar::Point p;
        toolbar::Point expected;
    };
    for (const auto& c : {
             // The toolbar keeps an 8-pixel margin and is 320 wide, so +infinity in x stops at
             // 1920 - 320 - 8 = 1592 and -infinity in y at 8.
             Case{"NaN goes to the top-left", {std::nan(""), std::nan("")}, {8, 8}},
             Case{"infinities clamp", {1e308 * 10, -1e308 * 10}, {1592, 8}},
         }) {
        EXPECT_EQ(toolbar::clamp_into(c.p, monitor, 234), c.expected) << c.name;
    }
}

TEST(ToolbarPlacement, CorrectionsBelowHalfAPixelAreNotApplied) {
    // Each axis is checked on its own: 0.49 in both axes is under half a pixel each and is not
    // applied, although the diagonal distance exceeds 0.5.
    EXPECT_FALSE(toolbar::worth_moving({100, 100}, {100.49, 99.51}));
    EXPECT_TRUE(toolbar::worth_moving({100, 100}, {100.5, 100}));
    EXPECT_TRUE(toolbar::worth_moving({100, 100}, {100, 99.5}));
}

// A requested height of 64 is taken and 40 is not; next the window height is tried (100 taken, 50
// not), then 234. NaN or infinite requests are skipped.
TEST(ToolbarPlacement, PanelHeightIsTheFirstUsableCandidate) {
    struct Case {
        std::optional<double> requested, window;
        double expected;
    };
    for (auto c : {Case{300, 100, 300}, Case{64, 100, 64}, Case{40, 100, 100}, Case{40, 50, 234}, Case{std::nullopt, std::nullopt, 234},
                   Case{std::nan(""), 80, 80}, Case{std::numeric_limits<double>::infinity(), std::nullopt, 234}}) {
        EXPECT_EQ(toolbar::panel_height(c.requested, c.window), c.expected);
    }
}

// Position and the 320 width are scaled and rounded, and the height is scaled then one less: 234
// at scale 1.5 gives 351 - 1 = 350. The 1e12 height saturates to the int32 maximum before the one
// is taken off.
TEST(ToolbarPlacement, PopupWindowRectInPhysicalPixels) {
    struct Case {
        toolbar::Point p;
        double h, scale;
        PhysicalRect expected;
    };
    for (auto c :
         {Case{{8, 8}, 234, 1.0, {8, 8, 320, 233}}, Case{{100, 200}, 234, 1.5, {150, 300, 480, 350}},
          Case{{0, 0}, 64, 1.0, {0, 0, 320, 95}},  // the 96-pixel floor, minus one
          Case{{10.4, 10.6}, 100, 1.0, {10, 11, 320, 99}}, Case{{0, 0}, 1e12, 2.0, {0, 0, 640, 2147483646}}}) {  // absurd height saturates
        EXPECT_EQ(toolbar::popup_rect(c.p, c.h, c.scale), c.expected) << c.h << " at " << c.scale;
    }
}

TEST(ToolbarPlacement, FirstPositionNearTheTopRightOfTheMonitor) {
    // The first position is 356 physical pixels left of the monitor's right edge and 40 below its
    // top, on either side of the origin.
    EXPECT_EQ(toolbar::first_position({0, 0, 1920, 1080}), (PhysicalPoint{1564, 40}));
    EXPECT_EQ(toolbar::first_position({-1280, 0, 1280, 1024}), (PhysicalPoint{-356, 40}));
}

}  // namespace
