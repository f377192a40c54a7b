#pragma once
// Whether the X server is XWayland: an X display a Wayland compositor runs
// for its X clients. It names its RandR outputs XWAYLAND0, XWAYLAND1, ...

#include "x_display.hpp"

namespace quillet::x11 {

// Asks the server once per call; false when the display is not open or has no RandR.
bool is_xwayland(XDisplay& display);

}  // namespace quillet::x11
