#pragma once
#include <QObject>
#include <memory>
#include <mutex>

#include "platform/event_loop.hpp"

class QThread;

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

    // On the loop thread, once the loop has returned: work posted but not run
    // is dropped (its run_sync callers get false at once), and so is any work
    // posted from now on.
    void stop();

private:
    QThread* thread_;
    std::mutex mutex_;                  // held while posting, so stop() cannot pull the context away meanwhile
    std::unique_ptr<QObject> context_;  // lives on the loop thread; work posted to it dies with it
};

}  // namespace quillet
