#pragma once
#include "platform/native_windows.hpp"

namespace quillet::x11 {

// On X11 the toolkit's own requests are the system's calls: Qt places and raises a
// window with its geometry and stacking requests, the compositor blends every
// ARGB window, and X11 has no way to keep a window out of another client's capture.
class X11NativeWindows final : public NativeWindows {
public:
    bool place_topmost(std::uintptr_t, const PhysicalRect&) override { return false; }
    bool raise_topmost(std::uintptr_t) override { return false; }
    void blend_with_desktop(std::uintptr_t) override {}
    bool exclude_from_capture(std::uintptr_t, bool) override { return false; }
};

}  // namespace quillet::x11
