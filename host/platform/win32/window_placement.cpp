#include "window_placement.hpp"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

namespace quillet::win32 {

Status place_topmost(HWND window, const PhysicalRect& rect) {
    // A window of no width or height would vanish from the screen: at least one pixel each way.
    int width = static_cast<int>(std::clamp<uint32_t>(rect.width, 1, INT_MAX));
    int height = static_cast<int>(std::clamp<uint32_t>(rect.height, 1, INT_MAX));
    if (!SetWindowPos(window, HWND_TOPMOST, rect.x, rect.y, width, height, SWP_NOACTIVATE))
        return Error{fmt::format("SetWindowPos failed (error {})", GetLastError())};
    return ok_status();
}

}  // namespace quillet::win32
