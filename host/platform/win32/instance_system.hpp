#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/instance_system.hpp"

namespace quillet::win32 {

// The objects of the single-instance guard, named after the application
// identifier: the named mutex "com.quillet.app-sim" (its holder is the
// primary; Windows hands it on as abandoned when the holder dies), and the
// primary's hidden window of class "com.quillet.app-sic" titled
// "com.quillet.app-siw", which a later launch finds with FindWindowW and sends
// its request as WM_COPYDATA (dwData 1542, NUL-terminated UTF-8). The window
// answers 1 when it took the request, 2 when it refused it: longer than the
// limit, or too many requests waiting for the primary to start serving.
class Win32InstanceSystem : public InstanceSystem {
public:
    Win32InstanceSystem() = default;
    ~Win32InstanceSystem() override;

    Result<LockClaim> claim_lock() override;
    std::string lock_call() const override { return "CreateMutexW"; }
    Delivery send_request(const std::string& text, std::chrono::milliseconds timeout) override;
    int primary_pid() override;
    int own_pid() override;
    Result<std::string> own_executable() override;
    bool paths_ignore_case() const override { return true; }
    Status open_process(int pid) override;
    Result<std::string> opened_executable() override;
    Status terminate_process() override;
    void wait_process_exit(std::chrono::milliseconds timeout) override;
    void close_process() override;
    void pause(std::chrono::milliseconds duration) override;
    LockWait wait_for_lock(std::chrono::milliseconds timeout) override;
    Status publish() override;
    void serve(std::function<void(const std::string&)> on_request) override;

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    // On the window's thread: hands the queued requests to the handler.
    void deliver();

    HANDLE mutex_ = nullptr;
    bool owned_ = false;
    HWND window_ = nullptr;
    HANDLE process_ = nullptr;
    std::function<void(const std::string&)> on_request_;
    std::vector<std::string> queued_;  // taken before serve(), or waiting for the next delivery; bounded
};

}  // namespace quillet::win32
