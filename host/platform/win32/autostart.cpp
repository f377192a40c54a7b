/*
 * Reads and writes the per-user Run entry and Explorer's start-up mark for it. is_enabled counts
 * the entry as on only when the Run value exists and the mark does not say it was turned off.
 * enable writes the quoted path and then removes the mark, so an entry the user turned off in Task
 * Manager comes on again. disable removes both values and stops at the first failure.
 */
#include "autostart.hpp"

#include <windows.h>

#include <vector>

#include "system_error.hpp"

namespace quillet {

namespace win32 {

namespace {

// Whether Explorer's mark for the entry says "turned off": the first byte of
// the value is odd (2 on, 3 off). No mark means on.
Result<bool> turned_off() {
    // A 64-byte buffer is tried first; a longer value gives ERROR_MORE_DATA with size set to the
    // length needed, and is read again into a vector of that size.
    BYTE data[64];
    DWORD size = sizeof data;
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValueName, RRF_RT_REG_BINARY, nullptr, data, &size);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status == ERROR_MORE_DATA) {
        std::vector<BYTE> large(size);
        status = RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValueName, RRF_RT_REG_BINARY, nullptr, large.data(), &size);
        // When this second read fails, status keeps its error and the return below reports it.
        if (status == ERROR_SUCCESS) return size > 0 && (large[0] & 1) != 0;
    }
    if (status != ERROR_SUCCESS) return Error{os_error(static_cast<DWORD>(status))};
    // For example, a first byte of 3 reads as turned off, 2 as on, and an empty value as on.
    return size > 0 && (data[0] & 1) != 0;
}

Status delete_value(const wchar_t* key, const wchar_t* name) {
    LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return ok_status();
    return Error{os_error(static_cast<DWORD>(status))};
}

}  // namespace

Result<bool> Win32Autostart::is_enabled() {
    DWORD size = 0;
    // With no buffer this only asks whether the string value exists, without reading it.
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, RRF_RT_REG_SZ, nullptr, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS) return Error{os_error(static_cast<DWORD>(status))};
    auto off = turned_off();
    if (!off) return Error{off.error()};
    // A Run entry that Explorer marks as turned off counts as not enabled.
    return !off.value();
}

Status Win32Autostart::enable() {
    // One value written in one step replaces an older entry (another path, say).
    std::wstring command = L"\"" + utf16(executable_) + L"\"";
    LSTATUS status = RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, REG_SZ, command.c_str(),
                                     static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) return Error{os_error(static_cast<DWORD>(status))};
    return delete_value(kStartupApprovedKey, kRunValueName);
}

Status Win32Autostart::disable() {
    // The Run value goes first; when its removal fails, the mark is left in place.
    if (auto removed = delete_value(kRunKey, kRunValueName); !removed) return removed;
    return delete_value(kStartupApprovedKey, kRunValueName);
}

}  // namespace win32

}  // namespace quillet
