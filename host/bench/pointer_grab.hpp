#pragma once
// The probes' sign that the overlay is in drawing mode: it holds the pointer grab
// and its window is on screen under the pointer (the grab alone comes first: the
// overlay catches the pointer at the hotkey, before its window is mapped).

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

/** The top-level window under the pointer (None over the bare root window). */
inline Window window_under_pointer(Display* d) {
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return child;
}

/**
 * Polls until the overlay is up (`want`: the pointer held elsewhere and a
 * window other than `hidden_under`, what was under the pointer while hidden,
 * under it) or down (the pointer free): the milliseconds since `start`, or a
 * negative value after `limit`.
 */
inline double wait_for_grab(Display* d, bool want, Clock::time_point start, std::chrono::milliseconds limit,
                            std::chrono::milliseconds poll, Window hidden_under = None) {
    while (Clock::now() - start < limit) {
        bool up = pointer_held_elsewhere(d) && (!want || window_under_pointer(d) != hidden_under);
        if (up == want) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(poll);
    }
    return -1;
}

}  // namespace probe
