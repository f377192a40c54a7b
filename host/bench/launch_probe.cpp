// Measures how long launching Quillet again takes to give the user a drawing
// surface in the running copy: from starting the new process until the
// pointer is held (another client's pointer grab fails) and the overlay's
// window is under it.
// Usage: launch_probe RUNS EXECUTABLE [ARGUMENT...]: each launch is given the
// arguments (a verb). The launches inherit this environment.
// Prints one latency in milliseconds per line; a run that times out prints "timeout".

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include <X11/Xlib.h>

#include "pointer_grab.hpp"

extern char** environ;

namespace {

using probe::Clock;

double wait_for(Display* d, bool want, Clock::time_point start, Window hidden_under = None) {
    return probe::wait_for_grab(d, want, start, std::chrono::seconds{10}, std::chrono::milliseconds{1}, hidden_under);
}

// `argv`: the executable, its arguments, then a null.
pid_t launch(char* const* argv) {
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

bool ended_cleanly(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS EXECUTABLE [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int runs = std::atoi(argv[1]);
    char* const* command = argv + 2;  // the executable and its arguments, null-terminated as argv is
    for (int run = 0; run < runs; ++run) {
        if (wait_for(d, false, Clock::now()) < 0) {
            std::printf("timeout\n");
            return 1;
        }
        Window hidden_under = probe::window_under_pointer(d);
        auto start = Clock::now();
        pid_t pid = launch(command);
        double ms = wait_for(d, true, start, hidden_under);
        if (!ended_cleanly(pid)) {
            std::fprintf(stderr, "the launch did not end with code 0\n");
            return 1;
        }
        if (ms < 0)
            std::printf("timeout\n");
        else
            std::printf("%.2f\n", ms);
        std::fflush(stdout);
        // Toggle back with another launch and let the program settle before the next run.
        std::this_thread::sleep_for(std::chrono::milliseconds{300});
        if (!ended_cleanly(launch(command))) {
            std::fprintf(stderr, "the launch did not end with code 0\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{300});
    }
    XCloseDisplay(d);
    return 0;
}
