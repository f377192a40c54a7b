#pragma once
// The test executable started again as a helper process in a named role
// ("quillet_win32_tests.exe --child=<role> <args>"): main() runs the role
// instead of the tests and exits with its code.

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillet::win32::test_support {

using ChildRole = int (*)(const std::vector<std::string>& args);

inline std::map<std::string, ChildRole>& child_roles() {
    static std::map<std::string, ChildRole> roles;
    return roles;
}

struct RegisterChildRole {
    RegisterChildRole(const char* name, ChildRole role) { child_roles()[name] = role; }
};

inline std::wstring own_executable_path() {
    wchar_t path[1024];
    DWORD n = GetModuleFileNameW(nullptr, path, 1024);
    return std::wstring(path, n);
}

// A helper process of `executable` in `role`, ended when this object goes (if still running).
class ChildProcess {
public:
    ChildProcess(const std::wstring& executable, const std::string& role, const std::vector<std::string>& args,
                 const std::wstring& directory = {}) {
        std::wstring line = L"\"" + executable + L"\" --child=" + std::wstring(role.begin(), role.end());
        for (const auto& a : args) line += L" \"" + std::wstring(a.begin(), a.end()) + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(executable.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           directory.empty() ? nullptr : directory.c_str(), &si, &pi)) {
            CloseHandle(pi.hThread);
            process_ = pi.hProcess;
            pid_ = pi.dwProcessId;
        }
    }
    ~ChildProcess() {
        if (!process_) return;
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    int pid() const { return static_cast<int>(pid_); }
    bool running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    // The exit code once it ended within the time, else nothing.
    std::optional<DWORD> exit_code(DWORD wait_ms) const {
        if (!process_ || WaitForSingleObject(process_, wait_ms) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

}  // namespace quillet::win32::test_support
