/*
 * Reads monitor rectangles and the cursor position from Win32 in physical pixels, turning each
 * RECT's right and bottom edges into a width and height.
 */
#include "screens.hpp"

namespace quillet::win32 {

std::optional<PhysicalRect> monitor_rect(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;  // 40 bytes: the rectangles without the device name
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
    const RECT& r = info.rcMonitor;
    return PhysicalRect{r.left, r.top, static_cast<uint32_t>(r.right - r.left), static_cast<uint32_t>(r.bottom - r.top)};
}

std::optional<PhysicalRect> monitor_at(PhysicalPoint point) {
    // MONITOR_DEFAULTTONEAREST picks a monitor even for a point that lies outside all of them.
    return monitor_rect(MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST));
}

std::optional<PhysicalPoint> Win32Screens::cursor_position() {
    POINT p{};
    if (!GetCursorPos(&p)) return std::nullopt;
    return PhysicalPoint{p.x, p.y};
}

std::vector<Monitor> Win32Screens::monitors() {
    std::vector<Monitor> out;
    // Called once per monitor. Returning TRUE every time keeps the enumeration going, so a monitor
    // whose info fails or whose rectangle is empty is skipped rather than ending the list.
    auto collect = [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(monitor, &info)) return TRUE;
        const RECT& r = info.rcMonitor;
        if (r.right <= r.left || r.bottom <= r.top) return TRUE;
        reinterpret_cast<std::vector<Monitor>*>(data)->push_back(
            {{r.left, r.top, static_cast<uint32_t>(r.right - r.left), static_cast<uint32_t>(r.bottom - r.top)},
             (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
        return TRUE;
    };
    // The vector's address travels through the LPARAM to the callback.
    EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&out));
    return out;
}

}  // namespace quillet::win32
