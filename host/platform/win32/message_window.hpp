#pragma once
// A message-only window on the thread that creates it: the event-loop thread's
// own message loop (Qt's, or a test's pump) dispatches its messages, so work
// posted to it from any thread runs on that thread. Services that receive
// window messages (WM_HOTKEY, WM_TIMER) hand them to it through a handler.
// The work waits in a queue inside this process; a window message only wakes
// the thread to run it. Any process on the desktop can find the window and
// send it messages, so no message carries a pointer or says what to run.

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace quillet::win32 {

class MessageWindow {
public:
    // Answers a message the window got, or nothing to leave it to DefWindowProcW.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wparam, LPARAM lparam)>;

    explicit MessageWindow(Handler handler = {});
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // Null when the window could not be created.
    HWND handle() const { return hwnd_; }
    // From any thread: fn runs later on the window's thread. False when it cannot be queued.
    bool post(std::function<void()> fn);
    // From any thread: runs fn on the window's thread and waits for it (at once when already there).
    // False when the window is missing or its thread no longer answers.
    bool run_sync(const std::function<void()>& fn);

private:
    struct Job {
        uint64_t id;
        std::function<void()> fn;
    };

    static ATOM register_class();
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    // On the window's thread: runs the jobs of `queue` that are waiting now.
    void run_queued(std::deque<Job>& queue);
    // Takes job `id` out of `queue` if it has not started; false when it was taken already.
    bool withdraw(std::deque<Job>& queue, uint64_t id);

    HWND hwnd_ = nullptr;
    DWORD thread_ = 0;
    Handler handler_;
    std::mutex mutex_;  // guards the two queues and next_id_
    std::deque<Job> posted_;
    std::deque<Job> sync_;
    uint64_t next_id_ = 0;
};

}  // namespace quillet::win32
