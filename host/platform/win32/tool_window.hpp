#pragma once
#include <windows.h>

#include <functional>

#include "common/result.hpp"

namespace quillet::win32 {

// Applies a changed extended style to the window's frame; the system's error on failure.
using FrameChange = std::function<Status(HWND)>;
// SetWindowPos with SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED.
Status apply_frame_change(HWND window);

// Makes the window a tool window (WS_EX_TOOLWINDOW: no taskbar button, not in
// Alt+Tab) and subclasses it so that every later change of its extended style
// keeps the bit. On failure the window is left as it was (subclass removed,
// saved style written back), the warning is logged and the error says what failed.
// Call on the window's thread.
Status configure_tool_window(HWND window, const FrameChange& frame_change = apply_frame_change);
// Whether the window is a tool window that keeps the bit (configured earlier).
bool tool_window_kept(HWND window);

}  // namespace quillet::win32
