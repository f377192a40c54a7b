#pragma once
// Test double for EventLoop: a manual clock. run_sync runs at once; delayed
// work runs when the test advances the clock past its time.

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "platform/event_loop.hpp"
#include "trace.hpp"

namespace quillet {

class FakeEventLoop : public EventLoop {
public:
    explicit FakeEventLoop(Trace& trace) : trace_(trace) {}

    Clock::time_point now() const override { return now_; }
    void post_after(std::chrono::milliseconds delay, std::function<void()> fn) override {
        timers_.push_back({now_ + delay, next_++, std::move(fn)});
    }
    bool run_sync(std::function<void()> fn) override {
        if (ended) return false;
        fn();
        return true;
    }
    void wait_off_loop(std::chrono::milliseconds delay) override {
        trace_.add(fmt::format("wait {}ms", delay.count()));
        advance(delay);
    }

    // Moves the clock forward, running every timer that falls due on the way, in time order.
    void advance(std::chrono::milliseconds by) {
        auto end = now_ + by;
        for (;;) {
            auto due = std::min_element(timers_.begin(), timers_.end(),
                                        [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
            if (due == timers_.end() || due->due > end) break;
            now_ = std::max(now_, due->due);
            auto fn = std::move(due->fn);
            timers_.erase(due);
            fn();
        }
        now_ = end;
    }
    size_t pending() const { return timers_.size(); }

    bool ended = false;  // run_sync then reports that the loop is gone

private:
    struct Timer {
        Clock::time_point due;
        uint64_t seq;
        std::function<void()> fn;
    };
    Trace& trace_;
    Clock::time_point now_ = Clock::time_point{} + std::chrono::hours{1};
    uint64_t next_ = 0;
    std::vector<Timer> timers_;
};

}  // namespace quillet
