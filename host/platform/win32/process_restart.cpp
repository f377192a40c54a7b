#include "process_restart.hpp"

#include <windows.h>

#include <string>

#include "system_error.hpp"

namespace quillet::win32 {

Status restart_process(const std::filesystem::path& executable) {
    // CreateProcessW may write into the command line it is given: hand it a copy.
    std::wstring line = GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(executable.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return Error{os_error(GetLastError())};
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ExitProcess(0);
}

}  // namespace quillet::win32
