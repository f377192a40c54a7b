#pragma once
#include <cstdint>
#include <memory>

#include "platform/cursor_clip.hpp"
#include "pointer_grab.hpp"

namespace quillet::x11 {

// Confines the pointer with the app's active pointer grab on Qt's own connection
// (so the app's windows keep receiving their input) whose confine-to window is
// an input-only window over the monitor, at the bottom of the stack. Unlike
// pointer barriers this also stops absolute moves and warps. The server drops
// the grab by itself when the process ends, however it ends.
class X11CursorClip : public CursorClip {
public:
    // Under XWayland the Wayland compositor moves the pointer and no X grab can hold it: every confine fails.
    X11CursorClip(std::shared_ptr<PointerGrab> grab, bool xwayland);
    ~X11CursorClip() override;
    Status confine(const PhysicalRect& rect) override;
    void release() override;

private:
    std::shared_ptr<PointerGrab> grab_;
    uint32_t confine_window_ = 0;
    bool xwayland_;
};

}  // namespace quillet::x11
