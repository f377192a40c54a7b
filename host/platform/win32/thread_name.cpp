#include "thread_name.hpp"

#include <windows.h>

namespace quillet::win32 {

void set_thread_name(const wchar_t* name) {
    // Looked up rather than linked, so the program still starts where it is missing.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    if (auto set = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription"))))
        set(GetCurrentThread(), name);
}

}  // namespace quillet::win32
