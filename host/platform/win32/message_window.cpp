#include "message_window.hpp"

#include <memory>

namespace quillet::win32 {

namespace {

constexpr wchar_t kClassName[] = L"com.quillet.app-message";
// wparam 0, lparam a std::function<void()>* the window takes over.
constexpr UINT kRunPosted = WM_APP + 1;
// wparam 0, lparam a const std::function<void()>* the sender keeps.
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
    hwnd_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
}

MessageWindow::~MessageWindow() {
    if (!hwnd_) return;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
    // Posted work that never ran is dropped with its window.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, kRunPosted, kRunPosted, PM_REMOVE)) {
        if (msg.hwnd == hwnd_) delete reinterpret_cast<std::function<void()>*>(msg.lParam);
    }
}

bool MessageWindow::post(std::function<void()> fn) {
    if (!hwnd_) return false;
    auto owned = std::make_unique<std::function<void()>>(std::move(fn));
    if (!PostMessageW(hwnd_, kRunPosted, 0, reinterpret_cast<LPARAM>(owned.get()))) return false;
    owned.release();  // the window deletes it once run
    return true;
}

bool MessageWindow::run_sync(const std::function<void()>& fn) {
    if (!hwnd_) return false;
    if (GetCurrentThreadId() == thread_) {
        fn();
        return true;
    }
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(hwnd_, kRunSync, 0, reinterpret_cast<LPARAM>(&fn), SMTO_NORMAL, INFINITE, &answer) != 0 &&
           answer == 1;
}

LRESULT CALLBACK MessageWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == kRunPosted) {
        std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lparam));
        if (self && fn && *fn) (*fn)();
        return 0;
    }
    if (message == kRunSync) {
        const auto* fn = reinterpret_cast<const std::function<void()>*>(lparam);
        if (!fn) return 0;
        (*fn)();
        return 1;
    }
    if (self && self->handler_) {
        if (auto answer = self->handler_(message, wparam, lparam)) return *answer;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace quillet::win32
