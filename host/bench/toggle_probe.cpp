// Measures how long a toggle hotkey takes to give the pressing user a drawing
// surface: from the XTest key press until the pointer is held (another
// client's pointer grab fails) and the overlay's window is under it. Usage: toggle_probe RUNS KEYSYM [MODIFIER_KEYSYM...]
// Prints one latency in milliseconds per line; a run that times out prints "timeout".

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "pointer_grab.hpp"

namespace {

using probe::Clock;

void press_combo(Display* d, const std::vector<KeyCode>& modifiers, KeyCode key) {
    for (auto m : modifiers) XTestFakeKeyEvent(d, m, True, CurrentTime);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
    XFlush(d);
}

double wait_for(Display* d, bool want, Clock::time_point start, Window hidden_under = None) {
    return probe::wait_for_grab(d, want, start, std::chrono::seconds{5}, std::chrono::milliseconds{2}, hidden_under);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS KEYSYM [MODIFIER_KEYSYM...]\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int runs = std::atoi(argv[1]);
    KeyCode key = XKeysymToKeycode(d, XStringToKeysym(argv[2]));
    std::vector<KeyCode> modifiers;
    for (int i = 3; i < argc; ++i) modifiers.push_back(XKeysymToKeycode(d, XStringToKeysym(argv[i])));

    for (int run = 0; run < runs; ++run) {
        if (wait_for(d, false, Clock::now()) < 0) {
            std::printf("timeout\n");
            return 1;
        }
        Window hidden_under = probe::window_under_pointer(d);
        auto start = Clock::now();
        press_combo(d, modifiers, key);
        double ms = wait_for(d, true, start, hidden_under);
        if (ms < 0)
            std::printf("timeout\n");
        else
            std::printf("%.2f\n", ms);
        std::fflush(stdout);
        // Toggle back and let the program settle before the next run.
        std::this_thread::sleep_for(std::chrono::milliseconds{300});
        press_combo(d, modifiers, key);
        std::this_thread::sleep_for(std::chrono::milliseconds{300});
    }
    XCloseDisplay(d);
    return 0;
}
