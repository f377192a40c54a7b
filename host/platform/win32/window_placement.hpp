#pragma once
#include <windows.h>

#include "common/geometry.hpp"
#include "common/result.hpp"

namespace quillet::win32 {

// Moves and sizes the window to rect in one step (the overlay's rectangle
// comes from overlay_rect: the monitor one pixel shorter; a zero width or
// height counts as 1) and puts it at the top of the topmost band, without
// activating it. Fails with the system's error.
Status place_topmost(HWND window, const PhysicalRect& rect);

}  // namespace quillet::win32
