#include "file_store.hpp"

#include "common/link_target.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <optional>

#include <fmt/format.h>

#include "system_error.hpp"

namespace quillet {

namespace fs = std::filesystem;

namespace win32 {

namespace {

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    HANDLE get() const { return h_; }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void close() { reset(INVALID_HANDLE_VALUE); }
    void reset(HANDLE h) {
        if (ok()) CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_;
};

// A name no other writer in any process uses: process id, a per-process counter and the clock.
fs::path temporary_beside(const fs::path& target) {
    static std::atomic<unsigned long> counter{0};
    fs::path tmp = target;
    tmp += fmt::format(".{}.{}.{:x}.tmp", GetCurrentProcessId(), counter++, static_cast<unsigned long>(std::time(nullptr)));
    return tmp;
}

// Writes the text to a new temporary file beside target and puts it in
// target's place; `keep` is the replaced file's attributes, which the new one takes.
Status write_through_temporary(const fs::path& target, std::string_view text, std::optional<DWORD> keep) {
    fs::path tmp;
    Handle out(INVALID_HANDLE_VALUE);
    for (int attempt = 0; attempt < 100 && !out.ok(); ++attempt) {
        tmp = temporary_beside(target);
        out.reset(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.ok() && GetLastError() != ERROR_FILE_EXISTS) return Error{os_error(GetLastError())};
    }
    if (!out.ok()) return Error{os_error(ERROR_FILE_EXISTS)};
    auto fail = [&](DWORD code) -> Status {
        out.close();
        DeleteFileW(tmp.c_str());
        return Error{os_error(code)};
    };
    while (!text.empty()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(out.get(), text.data(), chunk, &written, nullptr)) return fail(GetLastError());
        text.remove_prefix(written);
    }
    if (!FlushFileBuffers(out.get())) return fail(GetLastError());
    out.close();
    // ReplaceFileW merges the attributes on Windows but not everywhere (Wine): set them first.
    if (keep && !SetFileAttributesW(tmp.c_str(), *keep)) return fail(GetLastError());
    bool placed = keep ? ReplaceFileW(target.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                       : MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!placed) {
        DWORD code = GetLastError();
        DeleteFileW(tmp.c_str());
        return Error{os_error(code)};
    }
    return ok_status();
}

}  // namespace

FileRead Win32FileStore::read(const fs::path& path, size_t max_bytes) {
    FileRead out;
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) {
        DWORD code = GetLastError();
        bool missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        out.outcome = missing ? FileRead::Outcome::Missing : FileRead::Outcome::Failed;
        out.error = os_error(code);
        return out;
    }
    // Pipes and devices could block or never end.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        out.outcome = FileRead::Outcome::Failed;
        out.error = "not a regular file";
        return out;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) && static_cast<uint64_t>(size.QuadPart) > max_bytes) {
        out.outcome = FileRead::Outcome::TooLarge;
        out.error = fmt::format("the file has {} bytes, more than the limit of {} bytes", size.QuadPart, max_bytes);
        return out;
    }
    // Reads at most one byte past the limit, so a growing file cannot make this unbounded.
    char buf[65536];
    for (;;) {
        DWORD want = static_cast<DWORD>(std::min(sizeof buf, max_bytes + 1 - out.text.size()));
        DWORD got = 0;
        if (!ReadFile(file.get(), buf, want, &got, nullptr)) {
            out.outcome = FileRead::Outcome::Failed;
            out.error = os_error(GetLastError());
            out.text.clear();
            return out;
        }
        if (got == 0) break;
        out.text.append(buf, got);
        if (out.text.size() > max_bytes) {
            out.outcome = FileRead::Outcome::TooLarge;
            out.error = fmt::format("the file has more than the limit of {} bytes", max_bytes);
            out.text.clear();
            return out;
        }
    }
    out.outcome = FileRead::Outcome::Read;
    return out;
}

Status Win32FileStore::replace(const fs::path& path, std::string_view text) {
    fs::path lock_path = path;
    lock_path += ".lock";
    Handle lock(CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!lock.ok()) return Error{os_error(GetLastError())};
    OVERLAPPED whole{};
    if (!LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) return Error{os_error(GetLastError())};
    // Closing the handle at the end releases the lock.

    fs::path target = link_target(path);
    DWORD attributes = GetFileAttributesW(target.c_str());
    bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return Error{os_error(ERROR_ACCESS_DENIED)};
    return write_through_temporary(target, text, exists ? std::optional<DWORD>(attributes) : std::nullopt);
}

Status Win32FileStore::write_export(const fs::path& path, std::string_view text) {
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) return Error{fmt::format("{} (os error {})", ec.message(), ec.value())};
    }
    // An export is a new file each time: moved over any earlier one, whose attributes need not stay.
    return write_through_temporary(link_target(path), text, std::nullopt);
}

}  // namespace win32

}  // namespace quillet
