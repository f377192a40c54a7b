#include "event_loop.hpp"

#include <QThread>
#include <QTimer>
#include <future>
#include <thread>

namespace quillet {

namespace {

// Fulfils the waiting caller when the posted work ran, or when it was dropped
// unrun (the loop ended and its pending work was discarded).
struct Completion {
    std::promise<bool> promise;
    bool ran = false;
    ~Completion() {
        if (!ran) promise.set_value(false);
    }
};

}  // namespace

QtEventLoop::QtEventLoop() : thread_(QThread::currentThread()), context_(std::make_unique<QObject>()) {}

QtEventLoop::~QtEventLoop() = default;

EventLoop::Clock::time_point QtEventLoop::now() const { return Clock::now(); }

void QtEventLoop::post_after(std::chrono::milliseconds delay, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    QObject* context = context_.get();
    if (!context) return;
    // Timers belong to the thread that starts them, so start this one on the loop thread.
    QMetaObject::invokeMethod(
        context, [context, delay, fn = std::move(fn)] { QTimer::singleShot(delay, Qt::PreciseTimer, context, fn); }, Qt::QueuedConnection);
}

bool QtEventLoop::run_sync(std::function<void()> fn) {
    if (QThread::currentThread() == thread_) {
        fn();
        return true;
    }
    auto completion = std::make_shared<Completion>();
    auto done = completion->promise.get_future();
    {
        std::lock_guard lock(mutex_);
        if (!context_) return false;
        bool posted = QMetaObject::invokeMethod(
            context_.get(),
            [completion, fn = std::move(fn)] {
                fn();
                completion->ran = true;
                completion->promise.set_value(true);
            },
            Qt::QueuedConnection);
        if (!posted) return false;
    }
    completion.reset();
    return done.get();
}

void QtEventLoop::wait_off_loop(std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); }

void QtEventLoop::stop() {
    std::unique_ptr<QObject> context;
    {
        std::lock_guard lock(mutex_);
        context = std::move(context_);
    }
    // Deleting the context discards the work posted to it; each dropped run_sync is answered false.
}

}  // namespace quillet
