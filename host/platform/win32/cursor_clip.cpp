/*
 * Keeps the cursor inside a rectangle through ClipCursor and remembers whether this object set the
 * clip, so the destructor releases only a confinement it made itself.
 */
#include "cursor_clip.hpp"

#include <windows.h>

#include <fmt/format.h>

#include "core/monitor_geometry.hpp"

namespace quillet::win32 {

Win32CursorClip::~Win32CursorClip() {
    if (confined_) release();
}

Status Win32CursorClip::confine(const PhysicalRect& rect) {
    // The whole monitor: right and bottom are exclusive.
    RECT clip{rect.x, rect.y, saturate_i32(right_edge(rect)), saturate_i32(bottom_edge(rect))};
    if (!ClipCursor(&clip)) return Error{fmt::format("ClipCursor failed (error {})", GetLastError())};
    confined_ = true;
    return ok_status();
}

void Win32CursorClip::release() {
    ClipCursor(nullptr);
    confined_ = false;
}

}  // namespace quillet::win32
