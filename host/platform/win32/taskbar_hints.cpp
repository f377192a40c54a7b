/*
 * Turns a native window into a tool window once, skipping handles that are not live windows or are
 * already kept; failures are only logged.
 */
#include "taskbar_hints.hpp"

#include "tool_window.hpp"

namespace quillet::win32 {

void Win32TaskbarHints::keep_off_taskbar(std::uintptr_t native_window) {
    HWND window = reinterpret_cast<HWND>(native_window);
    if (!IsWindow(window) || tool_window_kept(window)) return;
    discard(configure_tool_window(window), "logged; the window keeps its taskbar button");
}

}  // namespace quillet::win32
