#pragma once
// The tests' stand-in for the event loop: dispatches the calling thread's
// window messages (hotkeys, timers, posted work) while a test waits.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace quillet::win32::test_support {

// Dispatches messages until done() holds or the time-out passes; whether done() held.
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 10)), QS_ALLINPUT);
    }
}

// Dispatches messages for the whole time.
inline void pump_for(std::chrono::milliseconds time) {
    pump_until([] { return false; }, time);
}

}  // namespace quillet::win32::test_support
