#pragma once
#include "platform/native_windows.hpp"

namespace quillet::win32 {

// The overlay's and the toolbar's native window calls, by HWND: placement and
// raising in the topmost band without activation, DWM blur-behind with an
// empty region (the desktop shows through transparent pixels) and exclusion
// from screen captures.
class Win32NativeWindows : public NativeWindows {
public:
    bool place_topmost(std::uintptr_t window, const PhysicalRect& rect) override;
    bool raise_topmost(std::uintptr_t window) override;
    void blend_with_desktop(std::uintptr_t window) override;
    bool exclude_from_capture(std::uintptr_t window, bool exclude) override;
    // The topmost band keeps the toolbar above the overlay.
    bool topmost_bypasses_window_manager() override { return false; }
    bool take_keyboard(std::uintptr_t) override { return false; }
    void release_keyboard() override {}
};

}  // namespace quillet::win32
