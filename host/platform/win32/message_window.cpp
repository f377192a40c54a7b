#include "message_window.hpp"

#include <atomic>

namespace quillet::win32 {

namespace {

constexpr wchar_t kClassName[] = L"com.quillet.app-message";
// Posted: run the posted work that is waiting. Its parameters mean nothing.
constexpr UINT kRunPosted = WM_APP + 1;
// Sent: run the waiting work of run_sync(). Its parameters mean nothing.
constexpr UINT kRunSync = WM_APP + 2;

}  // namespace

ATOM MessageWindow::register_class() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &MessageWindow::procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc);
    }();
    return atom;
}

MessageWindow::MessageWindow(Handler handler) : handler_(std::move(handler)) {
    if (!register_class()) return;
    thread_ = GetCurrentThreadId();
    hwnd_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Set here, not from a creation message: another process may send WM_NCCREATE with a pointer of its choosing.
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageWindow::~MessageWindow() {
    if (!hwnd_) return;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    // Work that never ran goes with the queues; wake-ups still queued for the window are dropped with it.
    DestroyWindow(hwnd_);
}

bool MessageWindow::post(std::function<void()> fn) {
    if (!hwnd_) return false;
    uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = ++next_id_;
        posted_.push_back({id, std::move(fn)});
    }
    if (PostMessageW(hwnd_, kRunPosted, 0, 0)) return true;
    // Not queued after all, unless an earlier wake-up has taken it already.
    return !withdraw(posted_, id);
}

bool MessageWindow::run_sync(const std::function<void()>& fn) {
    if (!hwnd_) return false;
    if (GetCurrentThreadId() == thread_) {
        fn();
        return true;
    }
    std::atomic<bool> ran = false;
    uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = ++next_id_;
        sync_.push_back({id, [&] {
                             fn();
                             ran = true;
                         }});
    }
    DWORD_PTR answer = 0;
    bool answered = SendMessageTimeoutW(hwnd_, kRunSync, 0, 0, SMTO_NORMAL, INFINITE, &answer) != 0;
    // The job refers to this frame: it must not stay queued once this call returns.
    if (!answered) withdraw(sync_, id);
    return answered && ran;
}

void MessageWindow::run_queued(std::deque<Job>& queue) {
    std::deque<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(queue);
    }
    for (auto& job : jobs)
        if (job.fn) job.fn();
}

bool MessageWindow::withdraw(std::deque<Job>& queue, uint64_t id) {
    std::lock_guard lock(mutex_);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->id != id) continue;
        queue.erase(it);
        return true;
    }
    return false;
}

LRESULT CALLBACK MessageWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // A wake-up from anywhere (another process too) only runs this process's own queued work.
    if (message == kRunPosted || message == kRunSync) {
        if (self) self->run_queued(message == kRunPosted ? self->posted_ : self->sync_);
        return 0;
    }
    if (self && self->handler_) {
        if (auto answer = self->handler_(message, wparam, lparam)) return *answer;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace quillet::win32
