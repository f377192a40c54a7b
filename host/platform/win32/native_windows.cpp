#include "native_windows.hpp"

#include <windows.h>
#include <dwmapi.h>

#include <spdlog/spdlog.h>

#include "window_placement.hpp"

namespace quillet::win32 {

namespace {

HWND handle(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }

}  // namespace

bool Win32NativeWindows::place_topmost(std::uintptr_t window, const PhysicalRect& rect) {
    auto placed = win32::place_topmost(handle(window), rect);
    if (!placed) spdlog::warn("Could not place window topmost: {}", placed.error());
    return placed.ok();
}

bool Win32NativeWindows::raise_topmost(std::uintptr_t window) {
    if (SetWindowPos(handle(window), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE)) return true;
    spdlog::warn("Could not raise window topmost: SetWindowPos failed (error {})", GetLastError());
    return false;
}

void Win32NativeWindows::blend_with_desktop(std::uintptr_t window) {
    // An empty region (right and bottom before left and top): blur nowhere, but
    // let DWM compose the window's alpha with the desktop. Without a region DWM
    // would blur everything behind the window: better no call at all.
    HRGN region = CreateRectRgn(0, 0, -1, -1);
    if (!region) return;
    DWM_BLURBEHIND blur{};
    blur.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    blur.fEnable = TRUE;
    blur.hRgnBlur = region;
    blur.fTransitionOnMaximized = FALSE;
    (void)DwmEnableBlurBehindWindow(handle(window), &blur);
    DeleteObject(region);
}

bool Win32NativeWindows::exclude_from_capture(std::uintptr_t window, bool exclude) {
    if (SetWindowDisplayAffinity(handle(window), exclude ? WDA_EXCLUDEFROMCAPTURE : WDA_NONE)) return true;
    spdlog::warn("SetWindowDisplayAffinity failed (error {})", GetLastError());
    return false;
}

}  // namespace quillet::win32
