/*
 * Answers the cursor position and the monitor list from the shared XDisplay, taking its mutex for
 * each call. Without a display, the cursor is nullopt and the list is empty.
 */
#include "screens.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef Status

namespace quillet::x11 {

std::optional<PhysicalPoint> X11Screens::cursor_position() {
    std::lock_guard lock(display_->mutex());
    Display* d = display_->get();
    if (!d) return std::nullopt;
    Window root_return, child;
    int root_x, root_y, win_x, win_y;
    unsigned mask;
    // XQueryPointer returns False when the pointer is on another screen of the display, which
    // gives nullopt here.
    if (!XQueryPointer(d, display_->root(), &root_return, &child, &root_x, &root_y, &win_x, &win_y, &mask)) return std::nullopt;
    return PhysicalPoint{root_x, root_y};
}

std::vector<Monitor> X11Screens::monitors() {
    std::lock_guard lock(display_->mutex());
    Display* d = display_->get();
    if (!d) return {};
    std::vector<Monitor> out;
    int event_base, error_base;
    if (XRRQueryExtension(d, &event_base, &error_base)) {
        int count = 0;
        // True asks for the active monitors only. Entries with a zero or negative size are
        // skipped.
        XRRMonitorInfo* info = XRRGetMonitors(d, display_->root(), True, &count);
        for (int i = 0; i < count; ++i) {
            const auto& m = info[i];
            if (m.width <= 0 || m.height <= 0) continue;
            out.push_back({{m.x, m.y, static_cast<uint32_t>(m.width), static_cast<uint32_t>(m.height)}, m.primary != 0});
        }
        if (info) XRRFreeMonitors(info);
    }
    // Used when RandR is missing or reports nothing usable: the whole default screen becomes one
    // primary monitor at the origin.
    if (out.empty()) {
        int screen = DefaultScreen(d);
        out.push_back({{0, 0, static_cast<uint32_t>(DisplayWidth(d, screen)), static_cast<uint32_t>(DisplayHeight(d, screen))}, true});
    }
    return out;
}

}  // namespace quillet::x11
