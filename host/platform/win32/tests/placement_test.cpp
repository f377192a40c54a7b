/*
 * Tests monitor listing, cursor reading, overlay placement and cursor confinement on the live
 * Win32 desktop. Win32Screens supplies the monitors, and the placement and clip tests loop over
 * all of them, so each monitor of a multi-monitor display gets its own pass. Results are read back
 * from the system with GetWindowRect, GetClipCursor and GetCursorPos and compared as RECTs, with
 * text printing them when a check fails. Cursor moves and activation can settle later, so those
 * checks pump messages until the expected state or a time-out instead of reading once.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/monitor_geometry.hpp"
#include "geometry_printers.hpp"
#include "message_pump.hpp"
#include "platform/win32/cursor_clip.hpp"
#include "platform/win32/screens.hpp"
#include "platform/win32/window_placement.hpp"
#include "test_window.hpp"

namespace quillet::win32 {
namespace {

using test_support::TestWindow;

// Turns a position-plus-size rectangle into a Win32 RECT with exclusive right and bottom edges:
// {100,120,200,150} becomes 100,120 - 300,270.
RECT rect_of(const PhysicalRect& r) {
    return {r.x, r.y, static_cast<LONG>(r.x + static_cast<LONG>(r.width)), static_cast<LONG>(r.y + static_cast<LONG>(r.height))};
}

bool same(const RECT& a, const RECT& b) { return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom; }

std::string text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// The bounding box of all monitors; the clip rectangle of a cursor that is not confined reads back
// as this, which is what the release checks compare against.
RECT virtual_screen() {
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

TEST(Win32Screens, ListsEveryMonitorWithOnePrimaryAtTheOrigin) {
    Win32Screens screens;
    auto monitors = screens.monitors();
    ASSERT_FALSE(monitors.empty());
    int primaries = 0;
    for (const auto& m : monitors) {
        if (!m.primary) continue;
        ++primaries;
        EXPECT_EQ(m.rect, (PhysicalRect{0, 0, static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN)),
                                        static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN))}));
    }
    EXPECT_EQ(primaries, 1);
    for (const auto& m : monitors) {
        // Each monitor's centre must map back to that monitor's rectangle; for example, a width of
        // 1920 at x 0 gives 960, which lies inside it.
        PhysicalPoint centre{m.rect.x + static_cast<int32_t>(m.rect.width / 2), m.rect.y + static_cast<int32_t>(m.rect.height / 2)};
        EXPECT_EQ(monitor_at(centre), m.rect);
    }
}

// The monitors the display was set up with, "x,y,WxH;..." (scripts/test-win32's two-monitor pass).
TEST(Win32Screens, MatchesTheMonitorsOfTheDisplay) {
    const char* layout = std::getenv("QUILLET_WIN32_MONITORS");
    if (!layout) GTEST_SKIP() << "QUILLET_WIN32_MONITORS is not set: the display's layout is not known";
    std::vector<PhysicalRect> expected;
    for (const char* p = layout; *p;) {
        PhysicalRect r;
        int consumed = 0;
        // %n stores how many characters the four fields took, so p moves past one entry and then
        // past its ';'. For "0,0,1024x768;1024,0,800x600" the first step consumes 12 characters,
        // and a trailing ';' simply ends the loop.
        ASSERT_EQ(std::sscanf(p, "%d,%d,%ux%u%n", &r.x, &r.y, &r.width, &r.height, &consumed), 4) << p;
        expected.push_back(r);
        p += consumed;
        if (*p == ';') ++p;
    }
    std::vector<PhysicalRect> found;
    for (const auto& m : Win32Screens().monitors()) found.push_back(m.rect);
    // Compared as ordered lists, so the monitors must come back in the same order the layout names
    // them.
    EXPECT_EQ(found, expected);
}

TEST(Win32Screens, ReadsTheCursorWhereItWasPut) {
    Win32Screens screens;
    ASSERT_TRUE(SetCursorPos(37, 41));
    EXPECT_EQ(screens.cursor_position(), (PhysicalPoint{37, 41}));
}

TEST(Win32Placement, PutsTheOverlayOnEachMonitorOnePixelShortTopmostAndInactive) {
    // The overlay is shown without activation and carries WS_EX_NOACTIVATE, while an ordinary
    // window takes the foreground; a placement that activated the overlay would then show up in
    // GetForegroundWindow.
    TestWindow overlay(WS_POPUP, WS_EX_NOACTIVATE, {10, 10, 110, 110});
    ShowWindow(overlay.handle(), SW_SHOWNOACTIVATE);
    TestWindow active(WS_POPUP | WS_VISIBLE, 0, {0, 0, 50, 50});
    SetForegroundWindow(active.handle());
    // Activation arrives through the X server, and Wine may later hand the front to yet another window
    // (not always this one): what matters is that placing the overlay never brings it to the front.
    test_support::pump_until([&] { return GetForegroundWindow() == active.handle(); });
    for (const auto& monitor : Win32Screens().monitors()) {
        // The expected rectangle below is the monitor with its bottom one pixel higher, so this
        // pins down that overlay_rect trims one pixel of height and that place_topmost keeps it.
        PhysicalRect target = overlay_rect(monitor.rect);
        ASSERT_TRUE(place_topmost(overlay.handle(), target).ok());
        test_support::pump_for(std::chrono::milliseconds(20));
        RECT placed;
        ASSERT_TRUE(GetWindowRect(overlay.handle(), &placed));
        RECT expected = rect_of(monitor.rect);
        expected.bottom -= 1;
        EXPECT_TRUE(same(placed, expected)) << text(placed) << " instead of " << text(expected);
        EXPECT_TRUE(GetWindowLongW(overlay.handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_NE(GetForegroundWindow(), overlay.handle()) << "the overlay was activated";
    }
}

TEST(Win32CursorClip, ConfinesToEachWholeMonitorAndReleases) {
    Win32CursorClip clip;
    for (const auto& monitor : Win32Screens().monitors()) {
        ASSERT_TRUE(clip.confine(monitor.rect).ok());
        RECT clipped;
        ASSERT_TRUE(GetClipCursor(&clipped));
        // The full monitor, not the overlay's height - 1.
        EXPECT_TRUE(same(clipped, rect_of(monitor.rect))) << text(clipped);

        // After release the clip reads back as the whole virtual screen, so every monitor's pass
        // starts unconfined.
        clip.release();
        ASSERT_TRUE(GetClipCursor(&clipped));
        EXPECT_TRUE(same(clipped, virtual_screen())) << text(clipped);
    }
}

TEST(Win32CursorClip, EndingTheServiceReleasesItsConfinementOnly) {
    RECT clipped;
    {
        // Destroyed at the closing brace without a call to release(), so the check below shows
        // that the destructor frees its own confinement.
        Win32CursorClip clip;
        ASSERT_TRUE(clip.confine({100, 120, 200, 150}).ok());
    }
    ASSERT_TRUE(GetClipCursor(&clipped));
    EXPECT_TRUE(same(clipped, virtual_screen())) << text(clipped);

    // Someone else's confinement is not ours to end.
    RECT other{10, 10, 60, 60};
    ASSERT_TRUE(ClipCursor(&other));
    { Win32CursorClip idle; }
    ASSERT_TRUE(GetClipCursor(&clipped));
    EXPECT_TRUE(same(clipped, other)) << text(clipped);
    // Cleared by hand so later tests start with the cursor free.
    ClipCursor(nullptr);
}

TEST(Win32CursorClip, KeepsTheCursorInsideTheRectangle) {
    Win32CursorClip clip;
    ASSERT_TRUE(clip.confine({100, 120, 200, 150}).ok());
    // Wine moves the cursor through the X server: its position settles a moment later.
    SetCursorPos(0, 0);
    POINT p{};
    EXPECT_TRUE(test_support::pump_until([&] { return GetCursorPos(&p) && p.x == 100 && p.y == 120; }, std::chrono::seconds(2)))
        << p.x << "," << p.y;
    SetCursorPos(900, 900);
    // The rectangle {100,120,200,150} spans 100..299 by 120..269 inclusive. A cursor sent to
    // 900,900 is therefore pulled to the last pixel inside, 299,269, just as one sent to 0,0 was
    // pulled to 100,120.
    EXPECT_TRUE(test_support::pump_until([&] { return GetCursorPos(&p) && p.x == 299 && p.y == 269; }, std::chrono::seconds(2)))
        << p.x << "," << p.y;
    clip.release();
    SetCursorPos(900, 900);
    // Reaching 900,900 with the same move shows that release really lifted the clamp.
    EXPECT_TRUE(test_support::pump_until([&] { return GetCursorPos(&p) && p.x == 900 && p.y == 900; }, std::chrono::seconds(2)))
        << p.x << "," << p.y;
}

}  // namespace
}  // namespace quillet::win32
