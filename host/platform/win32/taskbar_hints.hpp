#pragma once
#include "platform/taskbar_hints.hpp"

namespace quillet::win32 {

// Windows has no taskbar hint as such: a tool window (WS_EX_TOOLWINDOW) has no
// taskbar button and is not offered in Alt+Tab, and a subclass keeps the bit
// through every later style change (tool_window.hpp). A window is configured
// once; later calls find it configured and do nothing.
class Win32TaskbarHints : public TaskbarHints {
public:
    void keep_off_taskbar(std::uintptr_t native_window) override;
};

}  // namespace quillet::win32
