#pragma once
// What the system's own window calls add to the toolkit's windows, by native
// window handle. Where a system has no such call the toolkit's own request
// does the job and these calls answer false or do nothing.

#include <cstdint>

#include "common/geometry.hpp"

namespace quillet {

class NativeWindows {
public:
    virtual ~NativeWindows() = default;
    // On the event-loop thread: moves and sizes the window to rect in one step and puts it at the
    // top of the topmost band without activating it (a zero width or height counts as 1). False when
    // the call failed or this system leaves placement to the toolkit; the caller then moves, sizes
    // and raises the window through the toolkit.
    virtual bool place_topmost(std::uintptr_t window, const PhysicalRect& rect) = 0;
    // On the event-loop thread: re-inserts the window at the top of the topmost band without moving,
    // sizing or activating it. False as for place_topmost; the caller then raises it through the toolkit.
    virtual bool raise_topmost(std::uintptr_t window) = 0;
    // On the event-loop thread: asks the compositor to blend the window's transparent pixels with
    // what lies beneath. Nothing where the toolkit's own transparency does that; the outcome is not
    // reported (a window that stays opaque is no reason to stop).
    virtual void blend_with_desktop(std::uintptr_t window) = 0;
    // On the event-loop thread: keeps the window out of screen captures (exclude true) or lets
    // captures see it again (false). True when the system took the request.
    virtual bool exclude_from_capture(std::uintptr_t window, bool exclude) = 0;
    // On the event-loop thread, when a transparent window (the overlay, the toolbar) is made: true
    // when the window manager would not keep the toolbar above the overlay (it raises whichever window
    // takes the focus), so both must bypass it and stack by themselves. The answer does not change
    // while the app runs.
    virtual bool topmost_bypasses_window_manager() = 0;
    // On the event-loop thread, for a shown window that bypasses the window manager: gives it the
    // keyboard, as no window manager does for it, until release_keyboard or until it is hidden.
    // False when that failed or the toolkit's activation does it.
    virtual bool take_keyboard(std::uintptr_t window) = 0;
    // On the event-loop thread: gives back a keyboard that take_keyboard took, so that keys reach
    // whatever has the focus. Nothing where take_keyboard took nothing.
    virtual void release_keyboard() = 0;
};

}  // namespace quillet
