#pragma once
#include <QObject>
#include <memory>

#include "platform/event_loop.hpp"

namespace quillet {

// The Qt event loop of the thread that creates this object (the GUI thread).
class QtEventLoop : public EventLoop {
public:
    QtEventLoop();
    ~QtEventLoop() override;

    Clock::time_point now() const override;
    void post_after(std::chrono::milliseconds delay, std::function<void()> fn) override;
    bool run_sync(std::function<void()> fn) override;
    void wait_off_loop(std::chrono::milliseconds delay) override;

private:
    std::unique_ptr<QObject> context_;  // lives on the loop thread; work posted to it dies with it
};

}  // namespace quillet
