#include "instance_system.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <string_view>

#include "system_error.hpp"

namespace quillet {

namespace win32 {

namespace {

constexpr wchar_t kMutexName[] = L"com.quillet.app-sim";
constexpr wchar_t kClassName[] = L"com.quillet.app-sic";
constexpr wchar_t kWindowTitle[] = L"com.quillet.app-siw";
constexpr ULONG_PTR kRequestTag = 1542;
// The window's answers to a request.
constexpr LRESULT kTaken = 1;
constexpr LRESULT kRefused = 2;
// Requests waiting for the primary to serve; each is a drawing toggle, so more add nothing.
constexpr size_t kMaxQueuedRequests = 16;
// Posted to the primary's own window: deliver the queued requests.
constexpr UINT kDeliver = WM_APP + 1;
constexpr DWORD kImagePathChars = 1024;

HWND find_primary() { return FindWindowW(kClassName, kWindowTitle); }

Result<std::string> image_of(HANDLE process) {
    wchar_t path[kImagePathChars];
    DWORD size = kImagePathChars;
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) return Error{os_error(GetLastError())};
    return utf8(std::wstring_view(path, size));
}

}  // namespace

Win32InstanceSystem::~Win32InstanceSystem() {
    if (window_) DestroyWindow(window_);
    close_process();
    if (mutex_) {
        if (owned_) ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
}

Result<LockClaim> Win32InstanceSystem::claim_lock() {
    mutex_ = CreateMutexW(nullptr, TRUE, kMutexName);
    if (!mutex_) return Error{os_error(GetLastError())};
    // An existing mutex is opened, not owned, whatever the initial-owner flag said.
    owned_ = GetLastError() != ERROR_ALREADY_EXISTS;
    return owned_ ? LockClaim::Owned : LockClaim::Held;
}

Delivery Win32InstanceSystem::send_request(const std::string& text, std::chrono::milliseconds timeout) {
    HWND primary = find_primary();
    if (!primary) return Delivery::NoPrimary;
    std::string payload = text;
    payload.push_back('\0');
    COPYDATASTRUCT data{kRequestTag, static_cast<DWORD>(payload.size()), payload.data()};
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(primary, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, static_cast<UINT>(timeout.count()),
                             &answer))
        return Delivery::NoAnswer;
    return answer == static_cast<DWORD_PTR>(kRefused) ? Delivery::Refused : Delivery::Delivered;
}

int Win32InstanceSystem::primary_pid() {
    HWND primary = find_primary();
    DWORD pid = 0;
    if (primary) GetWindowThreadProcessId(primary, &pid);
    return static_cast<int>(pid);
}

int Win32InstanceSystem::own_pid() { return static_cast<int>(GetCurrentProcessId()); }

Result<std::string> Win32InstanceSystem::own_executable() { return image_of(GetCurrentProcess()); }

Status Win32InstanceSystem::open_process(int pid) {
    close_process();
    // Every right the takeover needs on one handle: the image is checked and
    // the process ended through it, so a reused pid cannot come in between.
    process_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (!process_) return Error{os_error(GetLastError())};
    return ok_status();
}

Result<std::string> Win32InstanceSystem::opened_executable() {
    if (!process_) return Error{os_error(ERROR_INVALID_HANDLE)};
    return image_of(process_);
}

Status Win32InstanceSystem::terminate_process() {
    if (!process_) return Error{os_error(ERROR_INVALID_HANDLE)};
    if (!TerminateProcess(process_, 1)) return Error{os_error(GetLastError())};
    return ok_status();
}

void Win32InstanceSystem::wait_process_exit(std::chrono::milliseconds timeout) {
    if (process_) WaitForSingleObject(process_, static_cast<DWORD>(timeout.count()));
}

void Win32InstanceSystem::close_process() {
    if (process_) CloseHandle(process_);
    process_ = nullptr;
}

void Win32InstanceSystem::pause(std::chrono::milliseconds duration) { Sleep(static_cast<DWORD>(duration.count())); }

LockWait Win32InstanceSystem::wait_for_lock(std::chrono::milliseconds timeout) {
    if (!mutex_) return {LockWait::Outcome::Failed, os_error(ERROR_INVALID_HANDLE)};
    switch (WaitForSingleObject(mutex_, static_cast<DWORD>(timeout.count()))) {
        case WAIT_OBJECT_0: owned_ = true; return {LockWait::Outcome::Acquired, {}};
        case WAIT_ABANDONED: owned_ = true; return {LockWait::Outcome::Abandoned, {}};
        case WAIT_TIMEOUT: return {LockWait::Outcome::TimedOut, {}};
        default: return {LockWait::Outcome::Failed, os_error(GetLastError())};
    }
}

Status Win32InstanceSystem::publish() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32InstanceSystem::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return Error{os_error(GetLastError())};
    // Never shown and never in the taskbar, but FindWindowW finds it.
    window_ = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, kClassName, kWindowTitle, 0, 0, 0, 0,
                              0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return Error{os_error(GetLastError())};
    // Set here, not from a creation message: another process may send WM_NCCREATE with a pointer of its choosing.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    return ok_status();
}

void Win32InstanceSystem::serve(std::function<void(const std::string&)> on_request) {
    on_request_ = std::move(on_request);
    if (!queued_.empty() && window_) PostMessageW(window_, kDeliver, 0, 0);
}

void Win32InstanceSystem::deliver() {
    if (!on_request_) return;
    std::vector<std::string> requests;
    requests.swap(queued_);
    for (const auto& text : requests) on_request_(text);
}

LRESULT CALLBACK Win32InstanceSystem::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<Win32InstanceSystem*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
            if (!self || !data || data->dwData != kRequestTag || !data->lpData) return kTaken;
            // The text up to its NUL (or the block's end when the sender left it out), within the limit.
            const char* bytes = static_cast<const char*>(data->lpData);
            std::string_view block(bytes, std::min<size_t>(data->cbData, kMaxInstanceRequestBytes + 1));
            std::string_view text = block.substr(0, block.find('\0'));
            if (text.size() > kMaxInstanceRequestBytes || self->queued_.size() >= kMaxQueuedRequests) return kRefused;
            self->queued_.emplace_back(text);
            // Handled after this message returns: the sender has its receipt first.
            if (self->on_request_) PostMessageW(hwnd, kDeliver, 0, 0);
            return kTaken;
        }
        case kDeliver:
            if (self) self->deliver();
            return 0;
        case WM_DESTROY:
            if (self) self->on_request_ = nullptr;
            break;
        default: break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace win32

}  // namespace quillet
