#pragma once
// Catching the pointer while a window is on its way to the screen: a press
// made before the window is there reaches it, not the window beneath.
// Optional: a backend without one leaves OsServices::pointer_catch empty.

#include <cstdint>

#include "common/result.hpp"

namespace quillet {

class PointerCatch {
public:
    virtual ~PointerCatch() = default;
    // On the event-loop thread, just before the hidden `window` (its native window made) is shown:
    // from now on presses, moves and releases anywhere are caught rather than reaching the windows
    // beneath. Once the window is on the screen they reach it in order as its own mouse input, and
    // so does what follows until the button is released; then the pointer goes free. On the screen
    // before any press: free at once. A window that does not come within a few seconds: what was
    // caught is dropped and the pointer goes free. Called again for the same window while catching,
    // the catch goes on. Fails with the system's reason; the pointer then stays free.
    virtual Status catch_for(std::uintptr_t window) = 0;
    // On the event-loop thread: what was caught is dropped and the pointer goes free (the window
    // is being hidden or lets the pointer through). Harmless when nothing is caught.
    virtual void let_go() = 0;
};

}  // namespace quillet
