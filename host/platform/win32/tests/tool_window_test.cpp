/*
 * Tests configure_tool_window on real windows. It must set WS_EX_TOOLWINDOW without logging, and
 * its subclass must keep the bit through later extended-style changes. A failing frame change must
 * undo everything and log one warning. Win32TaskbarHints must leave a window configured when it is
 * handed the same window twice.
 */
#include "platform/win32/tool_window.hpp"

#include "platform/win32/taskbar_hints.hpp"

#include <gtest/gtest.h>

#include "log_capture.hpp"
#include "test_window.hpp"

namespace quillet::win32 {
namespace {

using test_support::TestWindow;

LONG ex_style(HWND w) { return GetWindowLongW(w, GWL_EXSTYLE); }

TEST(Win32ToolWindow, KeepsTheToolWindowBitThroughLaterStyleChanges) {
    struct Case {
        const char* name;
        DWORD style;
        DWORD ex_style;
    };
    // A popup without extended style: SetWindowLongW answers 0 with no error, still a success.
    for (const Case& c : {Case{"app window", WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW}, Case{"bare popup", WS_POPUP, 0}}) {
        // Neither style includes WS_VISIBLE, so the window stays hidden; only its styles are
        // inspected.
        TestWindow window(c.style, c.ex_style, {0, 0, 200, 100});
        ASSERT_TRUE(window.handle()) << c.name;
        quillet::test_support::LogCapture log;
        auto configured = configure_tool_window(window.handle());
        ASSERT_TRUE(configured.ok()) << c.name << ": " << configured.error();
        // An empty log shows that success emits no warning, including for the bare popup, whose
        // SetWindowLongW returns 0.
        EXPECT_TRUE(log.lines().empty()) << c.name;
        EXPECT_TRUE(ex_style(window.handle()) & WS_EX_TOOLWINDOW) << c.name;

        // A later change without the bit (as a framework showing a taskbar button makes) keeps it.
        SetWindowLongW(window.handle(), GWL_EXSTYLE, (ex_style(window.handle()) & ~WS_EX_TOOLWINDOW) | WS_EX_APPWINDOW);
        // The subclass ORs the bit back in while the style is changing, so the requested removal
        // never takes effect while the added WS_EX_APPWINDOW does.
        EXPECT_TRUE(ex_style(window.handle()) & WS_EX_TOOLWINDOW) << c.name;
        EXPECT_TRUE(ex_style(window.handle()) & WS_EX_APPWINDOW) << c.name;
    }
}

TEST(Win32ToolWindow, AFailedFrameChangeRestoresTheSavedStyleAndRemovesTheSubclass) {
    TestWindow window(WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW, {0, 0, 200, 100});
    LONG saved = ex_style(window.handle());
    ASSERT_FALSE(saved & WS_EX_TOOLWINDOW);

    quillet::test_support::LogCapture log;
    // The injected frame change fails after the subclass is installed and the bit is set, which
    // exercises the rollback path in try_configure.
    auto configured = configure_tool_window(window.handle(), [](HWND) -> Status { return Error{"SetWindowPos failed (error 5)"}; });
    ASSERT_FALSE(configured.ok());
    EXPECT_EQ(configured.error(), "SetWindowPos failed (error 5)");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"warn: video-compat: could not configure overlay as a tool window: SetWindowPos failed (error 5)"});
    EXPECT_EQ(ex_style(window.handle()), saved);
    EXPECT_FALSE(tool_window_kept(window.handle()));

    // No subclass is left behind to put the bit back.
    SetWindowLongW(window.handle(), GWL_EXSTYLE, saved | WS_EX_CLIENTEDGE);
    // With the subclass gone, the style written above, which lacks the bit, stays as written.
    EXPECT_FALSE(ex_style(window.handle()) & WS_EX_TOOLWINDOW);
}

// The window service hands each window over again on every show and flag change.
TEST(Win32TaskbarHints, ConfiguresEachWindowOnceAndKeepsItOffTheTaskbar) {
    Win32TaskbarHints hints;
    TestWindow overlay(WS_POPUP, WS_EX_APPWINDOW, {0, 0, 200, 100});
    TestWindow toolbar(WS_POPUP, 0, {0, 0, 80, 40});
    for (HWND w : {overlay.handle(), toolbar.handle()}) {
        quillet::test_support::LogCapture log;
        // keep_off_taskbar takes the handle as an integer. The second call and the style write
        // after it must still leave the bit set and log nothing.
        hints.keep_off_taskbar(reinterpret_cast<std::uintptr_t>(w));
        EXPECT_TRUE(tool_window_kept(w));
        hints.keep_off_taskbar(reinterpret_cast<std::uintptr_t>(w));
        SetWindowLongW(w, GWL_EXSTYLE, WS_EX_APPWINDOW);
        EXPECT_TRUE(ex_style(w) & WS_EX_TOOLWINDOW);
        EXPECT_TRUE(log.lines().empty());
    }
}

}  // namespace
}  // namespace quillet::win32
