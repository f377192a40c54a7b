#pragma once
#include "platform/cursor_clip.hpp"

namespace quillet::win32 {

// ClipCursor: the system keeps the cursor inside the rectangle until it is
// released, whatever moves it. The clip is the whole desktop's, not the
// process's: a confinement still in force when the service ends is released.
class Win32CursorClip : public CursorClip {
public:
    ~Win32CursorClip() override;
    Status confine(const PhysicalRect& rect) override;
    void release() override;

private:
    bool confined_ = false;  // only our own confinement is ever released at the end
};

}  // namespace quillet::win32
