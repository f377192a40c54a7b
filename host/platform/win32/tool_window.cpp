/*
 * Makes a window a tool window that keeps WS_EX_TOOLWINDOW. try_configure installs a subclass,
 * sets the bit and applies the frame change, and only then marks the window with a property; if a
 * later step fails, it undoes the earlier ones. The subclass procedure adds the bit to every
 * extended-style change, and it removes itself and the property when the window is destroyed.
 * tool_window_kept reads that property together with the current style.
 */
#include "tool_window.hpp"

#include <commctrl.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace quillet::win32 {

namespace {

constexpr UINT_PTR kSubclassId = 0x51554C54;  // "QULT"
// Set on a window while the subclass is installed.
constexpr wchar_t kKeptProperty[] = L"com.quillet.app-tool-window";

LRESULT CALLBACK keep_tool_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, keep_tool_window, id);
        RemovePropW(window, kKeptProperty);
        return DefSubclassProc(window, message, wparam, lparam);
    }
    LRESULT result = DefSubclassProc(window, message, wparam, lparam);
    // The bit is forced after DefSubclassProc returns, so it holds over whatever the rest of the
    // chain did to styleNew.
    if (message == WM_STYLECHANGING && static_cast<int>(wparam) == GWL_EXSTYLE && lparam)
        reinterpret_cast<STYLESTRUCT*>(lparam)->styleNew |= WS_EX_TOOLWINDOW;
    return result;
}

}  // namespace

Status apply_frame_change(HWND window) {
    if (!SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED))
        return Error{fmt::format("SetWindowPos failed (error {})", GetLastError())};
    return ok_status();
}

namespace {

Status try_configure(HWND window, const FrameChange& frame_change) {
    if (!SetWindowSubclass(window, keep_tool_window, kSubclassId, 0)) return Error{"SetWindowSubclass failed"};
    LONG saved = GetWindowLongW(window, GWL_EXSTYLE);
    SetLastError(0);
    // 0 is also the answer when the previous style was 0; only the last error tells a failure.
    if (!SetWindowLongW(window, GWL_EXSTYLE, saved | WS_EX_TOOLWINDOW)) {
        if (DWORD error = GetLastError()) {
            RemoveWindowSubclass(window, keep_tool_window, kSubclassId);
            return Error{fmt::format("SetWindowLongW failed (error {})", error)};
        }
    }
    if (auto applied = frame_change(window); !applied) {
        // The subclass is removed before the saved style is written back; otherwise it would put
        // the bit back into the restored style.
        RemoveWindowSubclass(window, keep_tool_window, kSubclassId);
        SetWindowLongW(window, GWL_EXSTYLE, saved);
        return applied;
    }
    // The marker is set only after every step has succeeded, so tool_window_kept stays false after
    // any failure.
    SetPropW(window, kKeptProperty, reinterpret_cast<HANDLE>(1));
    return ok_status();
}

}  // namespace

Status configure_tool_window(HWND window, const FrameChange& frame_change) {
    auto configured = try_configure(window, frame_change);
    if (!configured) spdlog::warn("video-compat: could not configure overlay as a tool window: {}", configured.error());
    return configured;
}

bool tool_window_kept(HWND window) {
    return GetPropW(window, kKeptProperty) != nullptr && (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

}  // namespace quillet::win32
