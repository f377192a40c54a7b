/*
 * Looks up the roaming and local application-data folders with SHGetKnownFolderPath. It finds the
 * running executable's folder from the module path, resolved through GetFinalPathNameByHandleW and
 * stripped of the extended-length prefix.
 */
#include "user_folders.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace quillet::win32 {

namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    std::optional<std::filesystem::path> out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw)) && raw) out = std::filesystem::path(raw);
    // The buffer is freed on every path, including when the call fails.
    CoTaskMemFree(raw);
    return out;
}

std::optional<std::wstring> module_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::nullopt;
        // A result equal to the buffer size means the path was cut short, so the buffer doubles;
        // for example, 260 characters are tried first and then 520.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);  // truncated: try a larger buffer
    }
}

// The path with links and junctions resolved, or as given when the system cannot tell.
std::wstring final_path(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::wstring out(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(file, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    // When the buffer is too small, n is the size needed, so the buffer grows and the call is
    // repeated once.
    if (n >= out.size()) {
        out.resize(n + 1);
        n = GetFinalPathNameByHandleW(file, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(file);
    if (n == 0 || n >= out.size()) return path;
    out.resize(n);
    // "\\?\C:\..." for a drive path; "\\?\UNC\server\..." for a share.
    if (out.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + out.substr(8);
    if (out.rfind(L"\\\\?\\", 0) == 0) return out.substr(4);
    return out;
}

}  // namespace

UserFolders user_folders() { return UserFolders{known_folder(FOLDERID_RoamingAppData), known_folder(FOLDERID_LocalAppData)}; }

std::optional<std::filesystem::path> executable_dir() {
    auto path = module_path();
    if (!path) return std::nullopt;
    return std::filesystem::path(final_path(*path)).parent_path();
}

}  // namespace quillet::win32
