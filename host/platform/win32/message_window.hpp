#pragma once
// A message-only window on the thread that creates it: the event-loop thread's
// own message loop (Qt's, or a test's pump) dispatches its messages, so work
// posted to it from any thread runs on that thread. Services that receive
// window messages (WM_HOTKEY, WM_TIMER) hand them to it through a handler.

#include <windows.h>

#include <functional>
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
    static ATOM register_class();
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

    HWND hwnd_ = nullptr;
    DWORD thread_ = 0;
    Handler handler_;
};

}  // namespace quillet::win32
