/*
 * Carries out the Win32 update file operations with direct file API calls. Each failure becomes an
 * Error that holds os_error's text for the last error code.
 */
#include "update_files.hpp"

#include <windows.h>

#include <algorithm>
#include <string>

#include "system_error.hpp"

namespace quillet::win32 {

namespace {

Error last_error() { return Error{os_error(GetLastError())}; }

// Both codes count as absent: either the file itself is missing or a folder on its path is
// missing.
bool missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

bool Win32UpdateFiles::writable_dir(const std::filesystem::path& dir) {
    DWORD attributes = GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Access rights decide, not the read-only attribute (which folders ignore): try to make a file there.
    std::wstring probe = (dir / (L".quillet-probe-" + std::to_wstring(GetCurrentProcessId()))).wstring();
    HANDLE file =
        CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // A probe of that name that already exists also shows that files can be created there.
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

Status Win32UpdateFiles::write_executable(const std::filesystem::path& path, std::string_view bytes) {
    // A leftover of that name goes first; a link planted under the name is removed, never written through.
    if (auto removed = remove(path); !removed) return removed;
    // CREATE_NEW with no sharing fails rather than opening anything already at the name.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error();
    size_t done = 0;
    while (done < bytes.size()) {
        // Writes in pieces of at most 1 GiB so that each size fits a DWORD; a short write
        // continues from where it stopped.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
            Error error = last_error();
            CloseHandle(file);
            return error;
        }
        done += written;
    }
    // The data is flushed before the handle is closed, so it is on disk before rename_over moves
    // it over the running build.
    if (!FlushFileBuffers(file)) {
        Error error = last_error();
        CloseHandle(file);
        return error;
    }
    if (!CloseHandle(file)) return last_error();
    return ok_status();
}

Status Win32UpdateFiles::rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return last_error();
    return ok_status();
}

Status Win32UpdateFiles::remove(const std::filesystem::path& path) {
    if (DeleteFileW(path.c_str()) || missing(GetLastError())) return ok_status();
    return last_error();
}

}  // namespace quillet::win32
