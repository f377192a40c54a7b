#pragma once
// The event-loop thread: where window work runs, and its monotonic clock.

#include <chrono>
#include <functional>

namespace quillet {

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~EventLoop() = default;

    // Called from any thread: the monotonic time the loop's timers run on.
    virtual Clock::time_point now() const = 0;
    // Called from any thread: runs fn on the loop thread once delay has passed; never blocks the caller.
    // Work still pending when the loop ends is dropped.
    virtual void post_after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
    // Called from any thread: runs fn on the loop thread and waits for it (at once when
    // already there). False when the loop ended before fn could run.
    virtual bool run_sync(std::function<void()> fn) = 0;
    // Called from a thread other than the loop's: blocks that thread for the delay.
    virtual void wait_off_loop(std::chrono::milliseconds delay) = 0;
};

}  // namespace quillet
