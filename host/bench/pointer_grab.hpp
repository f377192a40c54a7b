#pragma once
// The probes' sign that the overlay is in drawing mode: it holds the pointer grab.

#include <chrono>
#include <thread>

#include <X11/Xlib.h>

namespace probe {

using Clock = std::chrono::steady_clock;

/** Whether another client holds the pointer grab (tried by grabbing it ourselves). */
inline bool pointer_held_elsewhere(Display* d) {
    int status = XGrabPointer(d, DefaultRootWindow(d), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (status == GrabSuccess) {
        XUngrabPointer(d, CurrentTime);
        XFlush(d);
        return false;
    }
    return status == AlreadyGrabbed;
}

/** Polls until the grab's state is `want`: the milliseconds since `start`, or a negative value after `limit`. */
inline double wait_for_grab(Display* d, bool want, Clock::time_point start, std::chrono::milliseconds limit,
                            std::chrono::milliseconds poll) {
    while (Clock::now() - start < limit) {
        if (pointer_held_elsewhere(d) == want) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(poll);
    }
    return -1;
}

}  // namespace probe
