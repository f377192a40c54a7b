#include "window_placement.hpp"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

namespace quillet::win32 {

Status place_topmost(HWND window, const PhysicalRect& rect) {
    int width = static_cast<int>(std::min<uint32_t>(rect.width, INT_MAX));
    int height = static_cast<int>(std::min<uint32_t>(rect.height, INT_MAX));
    if (!SetWindowPos(window, HWND_TOPMOST, rect.x, rect.y, width, height, SWP_NOACTIVATE))
        return Error{fmt::format("SetWindowPos failed (error {})", GetLastError())};
    return ok_status();
}

}  // namespace quillet::win32
