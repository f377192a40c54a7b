#pragma once
// Test double for CompositorWatch: a compositing manager the test starts and
// stops; a change is reported to the watcher like the real one does.

#include <functional>

#include "platform/compositor_watch.hpp"
#include "trace.hpp"

namespace quillet {

class FakeCompositorWatch : public CompositorWatch {
public:
    explicit FakeCompositorWatch(Trace& trace, bool running = true) : trace_(trace), running_(running) {}

    bool running() override { return running_; }
    void watch(std::function<void(bool)> handler) override { handler_ = std::move(handler); }

    // A compositing manager starts (true) or stops (false); the same state again reports nothing.
    void set_running(bool running) {
        if (running == running_) return;
        running_ = running;
        trace_.add(running ? "compositor started" : "compositor stopped");
        if (handler_) handler_(running);
    }

private:
    Trace& trace_;
    bool running_;
    std::function<void(bool)> handler_;
};

}  // namespace quillet
