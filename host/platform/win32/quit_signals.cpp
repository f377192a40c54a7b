// Ctrl-C, Ctrl-Break and the console's close, log-off and shut-down events:
// the console control handler releases a semaphore on which a thread named
// "ctrl-c" waits. That thread frees the cursor at once (a confined cursor
// must never outlive a stuck event loop) and hands the request to the
// event-loop thread through a message-only window.

#include "quit_signals.hpp"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "message_window.hpp"
#include "thread_name.hpp"

namespace quillet {

namespace {

constexpr LONG kMaxPending = 255;

// Stays open for the life of the process, so a signal during teardown is harmless.
HANDLE g_semaphore = nullptr;

BOOL WINAPI on_console_event(DWORD) {
    ReleaseSemaphore(g_semaphore, 1, nullptr);
    return TRUE;
}

class Win32QuitSignals final : public QuitSignals {
public:
    ~Win32QuitSignals() override {
        if (!waiter_.joinable()) return;
        ending_ = true;
        ReleaseSemaphore(g_semaphore, 1, nullptr);
        waiter_.join();
    }

    void watch(std::function<void()> on_quit) override {
        on_quit_ = std::move(on_quit);
        window_ = std::make_unique<win32::MessageWindow>();
        waiter_ = std::thread([this] { wait_for_signals(); });
    }

private:
    void wait_for_signals() {
        win32::set_thread_name(L"ctrl-c");
        for (;;) {
            if (WaitForSingleObject(g_semaphore, INFINITE) != WAIT_OBJECT_0) {
                spdlog::critical("Critical system error while waiting for Ctrl-C");
                std::abort();
            }
            if (ending_) return;
            ClipCursor(nullptr);
            // Requests caught while one is queued are one batch.
            while (WaitForSingleObject(g_semaphore, 0) == WAIT_OBJECT_0) {
            }
            window_->post([this] { on_quit_(); });
        }
    }

    std::function<void()> on_quit_;
    std::unique_ptr<win32::MessageWindow> window_;
    std::atomic<bool> ending_{false};
    std::thread waiter_;
};

}  // namespace

Result<std::unique_ptr<QuitSignals>> win32::catch_quit_signals() {
    if (!g_semaphore) g_semaphore = CreateSemaphoreW(nullptr, 0, kMaxPending, nullptr);
    if (!g_semaphore) return Error{fmt::format("CreateSemaphoreW failed (error {})", GetLastError())};
    if (!SetConsoleCtrlHandler(on_console_event, TRUE))
        return Error{fmt::format("SetConsoleCtrlHandler failed (error {})", GetLastError())};
    return std::unique_ptr<QuitSignals>(std::make_unique<Win32QuitSignals>());
}

}  // namespace quillet
