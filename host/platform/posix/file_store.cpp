#include "file_store.hpp"

#include "common/link_target.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace fs = std::filesystem;

namespace {

std::string os_error(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Closes now and reports the error a delayed write may only show here.
    int close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// A name no other writer in any process uses: pid, a per-process counter and the clock.
fs::path temporary_beside(const fs::path& target) {
    static std::atomic<unsigned long> counter{0};
    fs::path tmp = target;
    tmp += fmt::format(".{}.{}.{:x}.tmp", ::getpid(), counter++, static_cast<unsigned long>(::time(nullptr)));
    return tmp;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Holds an exclusive flock on the lock file for the lifetime of the object.
class WriterLock {
public:
    explicit WriterLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (!fd_.ok()) {
            error_ = errno;
            return;
        }
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
    }
    int error() const { return error_; }  // 0 when held

private:
    Fd fd_;
    int error_ = 0;
};

// Writes the text to a new temporary file beside target and renames it over
// target; `keep` is the replaced file's status whose owner and mode the new one takes.
Status write_through_temporary(const fs::path& target, std::string_view text, const struct stat* keep) {
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = temporary_beside(target);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Error{os_error(errno)};
    }
    if (fd < 0) return Error{os_error(EEXIST)};
    Fd out(fd);
    auto fail = [&](int err) -> Status {
        ::unlink(tmp.c_str());
        return Error{os_error(err)};
    };
    if (keep) {
        // Keep the owner first: changing it can clear set-id bits that fchmod then restores.
        if (::fchown(fd, keep->st_uid, keep->st_gid) != 0 && errno != EPERM) return fail(errno);
        if (::fchmod(fd, keep->st_mode & 07777) != 0) return fail(errno);
    }
    if (!write_all(fd, text)) return fail(errno);
    if (out.close() != 0) return fail(errno);
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(errno);
    return ok_status();
}

}  // namespace

FileRead PosixFileStore::read(const fs::path& path, size_t max_bytes) {
    FileRead out;
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) {
        int err = errno;
        out.outcome = err == ENOENT ? FileRead::Outcome::Missing : FileRead::Outcome::Failed;
        out.error = os_error(err);
        return out;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > max_bytes) {
        out.outcome = FileRead::Outcome::TooLarge;
        out.error = fmt::format("the file has {} bytes, more than the limit of {} bytes", st.st_size, max_bytes);
        return out;
    }
    // Reads at most one byte past the limit, so a growing file or a device cannot make this unbounded.
    char buf[65536];
    for (;;) {
        size_t want = std::min(sizeof buf, max_bytes + 1 - out.text.size());
        ssize_t n = ::read(fd.get(), buf, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.outcome = FileRead::Outcome::Failed;
            out.error = os_error(errno);
            out.text.clear();
            return out;
        }
        if (n == 0) break;
        out.text.append(buf, static_cast<size_t>(n));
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

Status PosixFileStore::replace(const fs::path& path, std::string_view text) {
    fs::path lock_path = path;
    lock_path += ".lock";
    WriterLock lock(lock_path);
    if (lock.error()) return Error{os_error(lock.error())};

    fs::path target = link_target(path);
    struct stat st {};
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Error{os_error(EACCES)};

    return write_through_temporary(target, text, exists && S_ISREG(st.st_mode) ? &st : nullptr);
}

Status PosixFileStore::write_export(const fs::path& path, std::string_view text) {
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) return Error{fmt::format("{} (os error {})", ec.message(), ec.value())};
    }
    return write_through_temporary(link_target(path), text, nullptr);
}

}  // namespace quillet
