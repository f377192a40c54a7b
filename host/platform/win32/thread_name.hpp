#pragma once

namespace quillet::win32 {

// Names the calling thread for debuggers and crash dumps (Windows 10 1607 and
// later; earlier systems keep it unnamed).
void set_thread_name(const wchar_t* name);

}  // namespace quillet::win32
