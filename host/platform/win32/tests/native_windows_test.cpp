/*
 * Tests the Win32 native window service against real popup windows: placing one topmost at a
 * physical rectangle, raising it among other topmost windows, refusing a destroyed window with one
 * logged warning, and asking that a window be kept out of screen capture. Each test builds its
 * windows with TestWindow and shows them without activation. It pumps messages briefly before
 * reading positions, z-order or styles back. The service's calls take an integer id rather than an
 * HWND, so every handle passes through id first.
 */
#include "platform/win32/native_windows.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "log_capture.hpp"
#include "message_pump.hpp"
#include "test_window.hpp"

namespace quillet::win32 {
namespace {

using test_support::TestWindow;

// Converts a handle to the integer id the service's calls take; reinterpret_cast keeps the
// handle's bits, so the service sees the same window.
std::uintptr_t id(HWND w) { return reinterpret_cast<std::uintptr_t>(w); }

// Position in the desktop's z-order, 0 at the top.
int z_index(HWND window) {
    int i = 0;
    // Walks the top-level windows from GetTopWindow(nullptr) downward with GW_HWNDNEXT, counting
    // steps; a window not met on the way, such as a destroyed one, gives -1.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT), ++i)
        if (w == window) return i;
    return -1;
}

// A window shown without activation: creating a window visible would activate it.
void show_inactive(HWND w) {
    ShowWindow(w, SW_SHOWNOACTIVATE);
    // The short pump lets the show's messages be dispatched before the test reads anything back.
    test_support::pump_for(std::chrono::milliseconds(20));
}

TEST(Win32NativeWindows, PlacesTopmostWithAZeroSideCountingAsOnePixel) {
    struct Case {
        PhysicalRect rect;
        RECT expected;
    };
    // Created without WS_EX_TOPMOST, so the first pass's style check shows that place_topmost sets
    // it.
    TestWindow window(WS_POPUP, WS_EX_NOACTIVATE, {0, 0, 50, 50});
    show_inactive(window.handle());
    Win32NativeWindows native;
    // Each expected RECT is x, y, x + width, y + height with a zero side taken as 1: {30,40,200,0}
    // must end at 230,41, and {-5,7,0,90} shows the same for a zero width at a negative x, ending
    // at -4,97.
    for (const Case& c : {Case{{30, 40, 200, 0}, {30, 40, 230, 41}}, Case{{-5, 7, 0, 90}, {-5, 7, -4, 97}},
                          Case{{100, 100, 320, 233}, {100, 100, 420, 333}}}) {
        ASSERT_TRUE(native.place_topmost(id(window.handle()), c.rect));
        RECT placed;
        ASSERT_TRUE(GetWindowRect(window.handle(), &placed));
        EXPECT_EQ(placed.left, c.expected.left) << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(placed.top, c.expected.top) << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(placed.right, c.expected.right) << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(placed.bottom, c.expected.bottom) << c.rect.width << "x" << c.rect.height;
        EXPECT_TRUE(GetWindowLongW(window.handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    }
}

TEST(Win32NativeWindows, RaisesAboveTheOtherTopmostWindowsWithoutActivating) {
    TestWindow a(WS_POPUP, WS_EX_TOPMOST | WS_EX_NOACTIVATE, {0, 0, 60, 60});
    TestWindow b(WS_POPUP, WS_EX_TOPMOST | WS_EX_NOACTIVATE, {30, 30, 90, 90});
    show_inactive(a.handle());
    show_inactive(b.handle());
    ASSERT_LT(z_index(b.handle()), z_index(a.handle())) << "b is shown last, so above a";

    Win32NativeWindows native;
    ASSERT_TRUE(native.raise_topmost(id(a.handle())));
    test_support::pump_for(std::chrono::milliseconds(20));
    // GW_HWNDPREV of b is the window directly above it, so this checks that a now sits just above
    // b, not merely somewhere higher.
    EXPECT_EQ(GetWindow(b.handle(), GW_HWNDPREV), a.handle()) << "a directly above b";
    // Wine may hand the front to any other window at any time (see the placement test): what holds
    // is that raising never brings either window to the front.
    EXPECT_NE(GetForegroundWindow(), a.handle());
    EXPECT_NE(GetForegroundWindow(), b.handle());

    RECT before, after;
    GetWindowRect(a.handle(), &before);
    ASSERT_TRUE(native.raise_topmost(id(b.handle())));
    GetWindowRect(a.handle(), &after);
    EXPECT_EQ(GetWindow(a.handle(), GW_HWNDPREV), b.handle()) << "b back above a";
    EXPECT_TRUE(EqualRect(&before, &after)) << "raising moves and sizes nothing";
}

TEST(Win32NativeWindows, AnswersFalseWithAWarningForAWindowThatIsGone) {
    // The temporary TestWindow is destroyed at the end of this full expression, which leaves a
    // handle to a window that no longer exists; IsWindow confirms that before the calls.
    HWND gone = TestWindow(WS_POPUP, 0, {0, 0, 10, 10}).handle();
    ASSERT_FALSE(IsWindow(gone));
    Win32NativeWindows native;
    struct Case {
        const char* name;
        std::function<bool()> call;
        std::string warning;
    };
    for (const Case& c : {Case{"place",
                               [&] {
                                   return native.place_topmost(id(gone), {0, 0, 10, 10});
                               },
                               "warn: Could not place window topmost: SetWindowPos failed (error 1400)"},
                          Case{"raise", [&] { return native.raise_topmost(id(gone)); },
                               "warn: Could not raise window topmost: SetWindowPos failed (error 1400)"}}) {
        // A fresh capture per case, so each call must log exactly one warning that carries
        // SetWindowPos's error code.
        quillet::test_support::LogCapture log;
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.warning}) << c.name;
    }
}

// Wine 8 keeps no display affinity: SetWindowDisplayAffinity fails (error 8) and
// GetWindowDisplayAffinity answers WDA_NONE. Where the system takes the request the
// affinity reads back; where it does not, the answer is false and the failure logged.
TEST(Win32NativeWindows, ExclusionFromCaptureIsTrueOnlyWhenTheSystemKeepsIt) {
    TestWindow window(WS_POPUP, WS_EX_NOACTIVATE, {0, 0, 40, 40});
    show_inactive(window.handle());
    Win32NativeWindows native;
    // The false pass follows the true one and is checked the same way, so clearing an exclusion is
    // covered as well as setting one.
    for (bool exclude : {true, false}) {
        quillet::test_support::LogCapture log;
        bool taken = native.exclude_from_capture(id(window.handle()), exclude);
        // Seeded with a value that is neither affinity, so a read that left it untouched would
        // fail either branch's check.
        DWORD affinity = 0xFFFF;
        ASSERT_TRUE(GetWindowDisplayAffinity(window.handle(), &affinity));
        if (taken) {
            EXPECT_EQ(affinity, exclude ? DWORD{WDA_EXCLUDEFROMCAPTURE} : DWORD{WDA_NONE}) << exclude;
            EXPECT_TRUE(log.lines().empty()) << exclude;
        } else {
            EXPECT_EQ(affinity, DWORD{WDA_NONE}) << exclude;
            ASSERT_EQ(log.lines().size(), 1u) << exclude;
            EXPECT_TRUE(log.lines()[0].starts_with("warn: SetWindowDisplayAffinity failed (error ")) << log.lines()[0];
        }
    }
}

}  // namespace
}  // namespace quillet::win32
