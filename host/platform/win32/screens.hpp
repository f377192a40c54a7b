#pragma once
#include <windows.h>

#include "platform/screens.hpp"

namespace quillet::win32 {

// The monitor rectangle (the whole monitor, taskbar included) of a monitor handle.
std::optional<PhysicalRect> monitor_rect(HMONITOR monitor);
// The monitor that holds the point, else the nearest one.
std::optional<PhysicalRect> monitor_at(PhysicalPoint point);

// Monitors from EnumDisplayMonitors with GetMonitorInfoW, the cursor from GetCursorPos.
class Win32Screens : public Screens {
public:
    std::optional<PhysicalPoint> cursor_position() override;
    std::vector<Monitor> monitors() override;
};

}  // namespace quillet::win32
