#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace quillet::win32 {

// The system's message for an error code, as "Access is denied. (os error 5)".
std::string os_error(DWORD code);
// UTF-16 from and to UTF-8.
std::string utf8(std::wstring_view text);
std::wstring utf16(std::string_view text);

}  // namespace quillet::win32
