#pragma once
#include "platform/native_windows.hpp"

namespace quillet::x11 {

// On X11 the toolkit's own requests are the system's calls: Qt places and raises a
// window with its geometry and stacking requests, the compositor blends every
// ARGB window, and X11 has no way to keep a window out of another client's capture.
// Under XWayland the Wayland compositor is the window manager: it raises whichever
// window takes the focus (the overlay, at each press), and a press on a bypassing
// window lying over a managed one reaches the managed one. So the overlay and the
// toolbar both bypass it and stack by themselves. The compositor's window manager
// takes the X focus back from a bypassing window, so the overlay holds the
// keyboard with a grab while it takes the pointer.
class X11NativeWindows final : public NativeWindows {
public:
    explicit X11NativeWindows(bool xwayland) : xwayland_(xwayland) {}
    bool place_topmost(std::uintptr_t, const PhysicalRect&) override { return false; }
    bool raise_topmost(std::uintptr_t) override { return false; }
    void blend_with_desktop(std::uintptr_t) override {}
    bool exclude_from_capture(std::uintptr_t, bool) override { return false; }
    bool topmost_bypasses_window_manager() override { return xwayland_; }
    bool take_keyboard(std::uintptr_t window) override;
    void release_keyboard() override;

private:
    bool xwayland_;
};

}  // namespace quillet::x11
