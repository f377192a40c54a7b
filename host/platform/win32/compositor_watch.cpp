#include "compositor_watch.hpp"

#include <windows.h>
#include <dwmapi.h>

namespace quillet::win32 {

bool Win32CompositorWatch::running() {
    BOOL enabled = TRUE;
    // Unknown counts as running: the usual desktop, so nothing changes.
    if (FAILED(DwmIsCompositionEnabled(&enabled))) return true;
    return enabled != FALSE;
}

void Win32CompositorWatch::watch(std::function<void(bool)>) {}

}  // namespace quillet::win32
