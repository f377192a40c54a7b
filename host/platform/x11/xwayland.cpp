/*
 * Detects XWayland by reading the root window's current RandR outputs and checking whether any
 * output name begins with XWAYLAND, holding the display's lock for the whole exchange.
 */
#include "xwayland.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef Status

#include <string_view>

namespace quillet::x11 {

bool is_xwayland(XDisplay& display) {
    std::lock_guard lock(display.mutex());
    Display* d = display.get();
    int event_base, error_base;
    if (!d || !XRRQueryExtension(d, &event_base, &error_base)) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, display.root());
    if (!resources) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(d, resources, resources->outputs[i]);
        if (!output) continue;
        // The view is bounded by nameLen, so the name needs no terminator; a match ends the loop
        // only after this output is freed.
        found = std::string_view(output->name, static_cast<size_t>(output->nameLen)).starts_with("XWAYLAND");
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

}  // namespace quillet::x11
