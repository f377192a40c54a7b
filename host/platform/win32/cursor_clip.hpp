#pragma once
#include "platform/cursor_clip.hpp"

namespace quillet::win32 {

// ClipCursor: the system keeps the cursor inside the rectangle until it is
// released, whatever moves it.
class Win32CursorClip : public CursorClip {
public:
    Status confine(const PhysicalRect& rect) override;
    void release() override;
};

}  // namespace quillet::win32
