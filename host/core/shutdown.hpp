#pragma once
// The way out of the running app (a quit signal, an exit request): no new view
// commands are admitted, the cursor is freed, and the commands already running
// may finish while the event loop still serves their window work; then the
// event loop ends with the exit code.

#include <chrono>
#include <functional>

#include "command_gate.hpp"
#include "cursor_confinement.hpp"
#include "platform/event_loop.hpp"

namespace quillet {

// How long running commands may take to finish before the loop ends without them.
inline constexpr std::chrono::milliseconds kCommandDrainLimit{2000};
// How often the loop looks whether they have finished.
inline constexpr std::chrono::milliseconds kCommandDrainPoll{10};

class Shutdown {
public:
    // end_loop ends the event loop with the given exit code; called once, on the loop thread.
    Shutdown(CommandGate& gate, CursorConfinement& confinement, EventLoop& loop, std::function<void(int)> end_loop)
        : gate_(gate), confinement_(confinement), loop_(loop), end_loop_(std::move(end_loop)) {}

    // On the event-loop thread. A request while one is underway changes nothing.
    void request(int exit_code);
    bool underway() const { return underway_; }

private:
    void wait_for_commands(EventLoop::Clock::time_point deadline, int exit_code);

    CommandGate& gate_;
    CursorConfinement& confinement_;
    EventLoop& loop_;
    std::function<void(int)> end_loop_;
    bool underway_ = false;
};

}  // namespace quillet
