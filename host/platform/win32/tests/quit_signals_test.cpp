#include "platform/platform.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include "message_pump.hpp"

namespace quillet {
namespace {

using win32::test_support::pump_until;

// Ctrl-C reaches the event-loop thread once and frees a confined cursor on the way.
TEST(Win32QuitSignals, CtrlCReachesTheLoopAndFreesTheCursor) {
    auto platform = make_platform();
    auto signals = platform->catch_quit_signals();
    ASSERT_TRUE(signals.ok()) << signals.error();
    int quits = 0;
    DWORD quit_thread = 0;
    signals.value()->watch([&] {
        ++quits;
        quit_thread = GetCurrentThreadId();
    });

    RECT small{10, 10, 60, 60};
    ASSERT_TRUE(ClipCursor(&small));
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        // Wine starts a program whose output is piped without a console: give it one.
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << "error " << GetLastError();
        ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "error " << GetLastError();
    }
    ASSERT_TRUE(pump_until([&] { return quits == 1; }));
    EXPECT_EQ(quit_thread, GetCurrentThreadId());

    RECT clip;
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(clip.bottom - clip.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

}  // namespace
}  // namespace quillet
