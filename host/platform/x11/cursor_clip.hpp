#pragma once
#include <cstdint>

#include "platform/cursor_clip.hpp"

struct xcb_connection_t;

namespace quillet::x11 {

// Confines the pointer with an active pointer grab on Qt's own connection
// (so the app's windows keep receiving their input) whose confine-to window is
// an input-only window over the monitor, at the bottom of the stack. Unlike
// pointer barriers this also stops absolute moves and warps. The server drops
// the grab by itself when the process ends, however it ends.
class X11CursorClip : public CursorClip {
public:
    // Under XWayland the Wayland compositor moves the pointer and no X grab can hold it: every confine fails.
    explicit X11CursorClip(bool xwayland);
    ~X11CursorClip() override;
    Status confine(const PhysicalRect& rect) override;
    void release() override;

private:
    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint32_t confine_window_ = 0;
    bool grabbed_ = false;  // only our own grab is ever released
    bool xwayland_;
};

}  // namespace quillet::x11
