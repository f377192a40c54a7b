// The single-instance objects on Linux, all in one folder private to the
// user (0700): an flock(2) on "com.quillet.app-sim" (the kernel drops it when
// its holder dies), the holder's pid written into that file, and a local
// socket "com.quillet.app-siw" on which the primary takes requests. A
// request is the text, then the end of the sender's writing; the answer is
// one byte written back: "1" taken, "0" refused (longer than the limit).
// The folder may once have been open to others: a lock or socket there is
// trusted only when it is this user's own and writable by no one else;
// anything else at those paths is removed and made afresh.

#include "instance_system.hpp"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/path_text.hpp"
#include "common/printable_text.hpp"

namespace quillet {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A sender that has not finished its request by then is dropped.
constexpr int kRequestReadMs = 5000;
constexpr auto kLockPoll = std::chrono::milliseconds(10);
// Between two tries to reach a primary whose backlog is full or that closed the connection unanswered.
constexpr auto kRetryPause = std::chrono::milliseconds(50);
constexpr char kTaken = '1';
constexpr char kRefused = '0';

std::string os_error(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on fd until the deadline; false on time-out or error.
bool wait_fd(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, remaining_ms(deadline));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

Result<std::string> read_link(const std::string& path) {
    std::error_code ec;
    auto target = fs::read_symlink(path, ec);
    if (ec) return Error{fmt::format("{} (os error {})", ec.message(), ec.value())};
    return target.string();
}

// Makes the folder (its parents as usual, itself 0700) and checks that it is a
// real folder of this user that nobody else may enter.
Status private_folder(const fs::path& folder) {
    std::error_code ec;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Error{os_error(errno)};
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return Error{os_error(errno)};
    if (!S_ISDIR(st.st_mode)) return Error{folder.string() + " is not a folder"};
    if (st.st_uid != ::geteuid()) return Error{folder.string() + " belongs to another user"};
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return Error{os_error(errno)};
    return ok_status();
}

// This user's own, of the given type, and writable by no one else. Readable
// by others is fine: a socket a running copy of an older build made under the
// usual umask (0755) must still be reached, or the later launch would take it away.
bool trusted(const struct stat& st, mode_t type) {
    return (st.st_mode & S_IFMT) == type && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// Takes away whatever is at `path` in the user's private folder: a file, a
// link, a socket, or a folder (moved aside when it cannot be removed).
Status remove_untrusted(const fs::path& path) {
    spdlog::warn("single-instance: removing {}: it is not this user's own", printable_text(path_text(path)));
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return ok_status();
    if (errno != EISDIR && errno != EPERM) return Error{os_error(errno)};
    if (::rmdir(path.c_str()) == 0) return ok_status();
    auto aside = path;
    aside += fmt::format(".untrusted-{}", ::getpid());
    if (::rename(path.c_str(), aside.c_str()) != 0) return Error{os_error(errno)};
    return ok_status();
}

// Opens the lock file when it is the user's own; anything else at its path
// is removed first and the file made anew.
Result<int> open_lock(const fs::path& path) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && trusted(st, S_IFREG)) return fd;
            ::close(fd);
        } else if (errno != ELOOP && errno != EACCES && errno != EISDIR && errno != ENXIO && errno != EPERM) {
            return Error{os_error(errno)};
        }
        if (auto removed = remove_untrusted(path); !removed) return Error{removed.error()};
    }
    return Error{path.string() + " keeps being replaced"};
}

Result<sockaddr_un> socket_address(const fs::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string& p = path.native();
    if (p.size() >= sizeof addr.sun_path) return Error{os_error(ENAMETOOLONG)};
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    return addr;
}

class PosixInstanceSystem final : public InstanceSystem {
public:
    explicit PosixInstanceSystem(std::vector<fs::path> folders) : folders_(std::move(folders)) {}

    ~PosixInstanceSystem() override {
        connections_.clear();
        listener_.reset();
        if (listen_fd_ >= 0) {
            // Still the holder of the lock: the socket is ours to remove.
            ::unlink(socket_path_.c_str());
            ::close(listen_fd_);
        }
        close_process();
        if (lock_fd_ >= 0) ::close(lock_fd_);
    }

    Result<LockClaim> claim_lock() override {
        // The first folder that is (or can be made) the user's alone: a folder
        // of another user never holds this user's lock.
        std::string refused;
        for (const auto& folder : folders_) {
            if (auto made = private_folder(folder); !made) {
                spdlog::warn("single-instance: cannot keep the lock in {}: {}", printable_text(path_text(folder)),
                             printable_text(made.error()));
                refused = made.error();
                continue;
            }
            lock_path_ = folder / "com.quillet.app-sim";
            socket_path_ = folder / "com.quillet.app-siw";
            break;
        }
        if (lock_path_.empty()) return Error{refused.empty() ? std::string("no folder for the lock") : refused};
        auto opened = open_lock(lock_path_);
        if (!opened) return Error{opened.error()};
        lock_fd_ = opened.value();
        if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return LockClaim::Owned;
        if (errno == EWOULDBLOCK) return LockClaim::Held;
        int err = errno;
        ::close(lock_fd_);
        lock_fd_ = -1;
        return Error{os_error(err)};
    }

    std::string lock_call() const override { return "taking the lock file"; }

    Delivery send_request(const std::string& text, std::chrono::milliseconds timeout) override {
        auto deadline = Clock::now() + timeout;
        auto addr = socket_address(socket_path_);
        if (!addr) return Delivery::NoPrimary;
        // Only a primary that answers nothing for the whole wait counts as hung:
        // a full backlog or a connection closed unanswered is tried again.
        for (;;) {
            if (!trusted_socket()) return Delivery::NoPrimary;
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0) return Delivery::NoPrimary;
            auto answer = exchange(fd, addr.value(), text, deadline);
            ::close(fd);
            if (answer) return *answer;
            if (Clock::now() + kRetryPause >= deadline) return Delivery::NoAnswer;
            std::this_thread::sleep_for(kRetryPause);
        }
    }

    int primary_pid() override {
        char buf[32] = {};
        ssize_t n = lock_fd_ >= 0 ? ::pread(lock_fd_, buf, sizeof buf - 1, 0) : -1;
        int pid = 0;
        if (n > 0) std::from_chars(buf, buf + n, pid);
        return pid > 0 ? pid : 0;
    }

    int own_pid() override { return static_cast<int>(::getpid()); }
    Result<std::string> own_executable() override { return read_link("/proc/self/exe"); }
    bool paths_ignore_case() const override { return false; }

    Status open_process(int pid) override {
        close_process();
        int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) return Error{os_error(errno)};
        // Another user's process is never ours to end, whatever it runs. Read
        // while the pidfd's process still exists, so the pid still names it.
        struct stat st {};
        bool read = ::stat(fmt::format("/proc/{}", pid).c_str(), &st) == 0;
        if (!read || ::syscall(SYS_pidfd_send_signal, fd, 0, nullptr, 0) != 0 || st.st_uid != ::geteuid()) {
            ::close(fd);
            return Error{fmt::format("process {} belongs to another user", pid)};
        }
        pidfd_ = fd;
        opened_pid_ = pid;
        return ok_status();
    }

    Result<std::string> opened_executable() override {
        if (pidfd_ < 0) return Error{os_error(EBADF)};
        auto path = read_link(fmt::format("/proc/{}/exe", opened_pid_));
        // Still the opened process (not yet reaped), so the pid was not reused while the path was read.
        if (::syscall(SYS_pidfd_send_signal, pidfd_, 0, nullptr, 0) != 0) return Error{os_error(errno)};
        return path;
    }

    Status terminate_process() override {
        // SIGKILL also ends a stopped process, and nothing can catch it.
        if (::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) != 0) return Error{os_error(errno)};
        return ok_status();
    }

    void wait_process_exit(std::chrono::milliseconds timeout) override {
        if (pidfd_ >= 0) wait_fd(pidfd_, POLLIN, Clock::now() + timeout);
    }

    void close_process() override {
        if (pidfd_ >= 0) ::close(pidfd_);
        pidfd_ = -1;
        opened_pid_ = 0;
    }

    void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

    LockWait wait_for_lock(std::chrono::milliseconds timeout) override {
        if (lock_fd_ < 0) return {LockWait::Outcome::Failed, os_error(EBADF)};
        auto deadline = Clock::now() + timeout;
        for (;;) {
            if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return {LockWait::Outcome::Acquired, ""};
            if (errno != EWOULDBLOCK && errno != EINTR) return {LockWait::Outcome::Failed, os_error(errno)};
            if (Clock::now() >= deadline) return {LockWait::Outcome::TimedOut, ""};
            std::this_thread::sleep_for(kLockPoll);
        }
    }

    Status publish() override {
        std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(lock_fd_, 0) != 0 || ::pwrite(lock_fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
            return Error{os_error(errno)};
        // Made under a name of its own, closed to others, then moved into place
        // in one step: a sender never finds it half made. Whatever was at the
        // path belonged to a primary that has ended: this process holds the lock now.
        auto staging = socket_path_;
        staging += fmt::format(".{}", ::getpid());
        auto addr = socket_address(staging);
        if (!addr) return Error{addr.error()};
        ::unlink(staging.c_str());
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return Error{os_error(errno)};
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr.value()), sizeof(sockaddr_un)) != 0 || ::chmod(staging.c_str(), 0600) != 0 ||
            ::listen(fd, SOMAXCONN) != 0 || ::rename(staging.c_str(), socket_path_.c_str()) != 0) {
            int err = errno;
            ::close(fd);
            ::unlink(staging.c_str());
            return Error{os_error(err)};
        }
        listen_fd_ = fd;
        return ok_status();
    }

    void serve(std::function<void(const std::string&)> on_request) override {
        on_request_ = std::move(on_request);
        listener_ = std::make_unique<QSocketNotifier>(listen_fd_, QSocketNotifier::Read);
        QObject::connect(listener_.get(), &QSocketNotifier::activated, [this] { accept_all(); });
        // Requests that arrived while the app was starting are waiting already.
        accept_all();
    }

private:
    struct Connection {
        int fd;
        std::string text;
        bool refused = false;  // over the limit: answered, the rest is read and dropped
        std::unique_ptr<QSocketNotifier> notifier;
        ~Connection() {
            // The notifier may be the one whose event is being handled: it goes once that is done.
            notifier->setEnabled(false);
            notifier.release()->deleteLater();
            ::close(fd);
        }
    };

    // The socket at the path is the user's own and closed to others; anything else there is removed.
    bool trusted_socket() {
        struct stat st {};
        if (::lstat(socket_path_.c_str(), &st) != 0) return false;
        if (trusted(st, S_IFSOCK)) return true;
        discard(remove_untrusted(socket_path_), "the next primary replaces it");
        return false;
    }

    // One connection's exchange: the answer, or nothing when the primary
    // answered nothing on it (the caller tries again while time is left).
    static std::optional<Delivery> exchange(int fd, const sockaddr_un& addr, const std::string& text, Clock::time_point deadline) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            // A full backlog: the primary is not taking connections right now.
            if (errno == EAGAIN) return std::nullopt;
            return Delivery::NoPrimary;
        }
        // The listening end must be this user's too: the request tells where and how Quillet was started.
        ucred peer{};
        socklen_t len = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) return Delivery::NoPrimary;
        std::string_view rest = text;
        while (!rest.empty()) {
            ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n > 0) {
                rest.remove_prefix(static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) return read_answer(fd, Clock::now());
            // The primary may answer before it has read everything (a refusal): read it then.
            pollfd p{fd, POLLOUT | POLLIN, 0};
            if (::poll(&p, 1, remaining_ms(deadline)) <= 0) return std::nullopt;
            if (p.revents & POLLIN) return read_answer(fd, deadline);
        }
        ::shutdown(fd, SHUT_WR);
        return read_answer(fd, deadline);
    }

    // The primary's one-byte answer; nothing when the connection ends or the deadline passes without one.
    static std::optional<Delivery> read_answer(int fd, Clock::time_point deadline) {
        for (;;) {
            char answer = 0;
            ssize_t n = ::recv(fd, &answer, 1, MSG_DONTWAIT);
            if (n == 1) return answer == kTaken ? Delivery::Delivered : Delivery::Refused;
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) return std::nullopt;
            if (errno == EAGAIN && !wait_fd(fd, POLLIN, deadline)) return std::nullopt;
        }
    }

    void accept_all() {
        for (;;) {
            int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            // The folder is the user's alone; the peer's uid is checked all the same.
            ucred peer{};
            socklen_t len = sizeof peer;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
                spdlog::warn("single-instance: ignored a request from another user");
                ::close(fd);
                continue;
            }
            auto connection = std::make_unique<Connection>();
            connection->fd = fd;
            connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(connection->notifier.get(), &QSocketNotifier::activated, [this, fd] { read_request(fd); });
            QTimer::singleShot(kRequestReadMs, connection->notifier.get(), [this, fd] { connections_.erase(fd); });
            connections_[fd] = std::move(connection);
            read_request(fd);
        }
    }

    void read_request(int fd) {
        auto it = connections_.find(fd);
        if (it == connections_.end()) return;
        auto& c = *it->second;
        char buf[4096];
        for (;;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                if (c.refused) continue;
                c.text.append(buf, static_cast<size_t>(n));
                if (c.text.size() > kMaxInstanceRequestBytes) {
                    // Answered at once, so the sender does not take the silence for a hung primary.
                    spdlog::warn("single-instance: refused a request of more than {} bytes", kMaxInstanceRequestBytes);
                    c.refused = true;
                    c.text.clear();
                    c.text.shrink_to_fit();
                    if (::send(fd, &kRefused, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
                        connections_.erase(it);
                        return;
                    }
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;  // more to come
            break;
        }
        if (c.refused || ::send(fd, &kTaken, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
            connections_.erase(it);
            return;
        }
        std::string text = std::move(c.text);
        connections_.erase(it);
        if (on_request_) on_request_(text);
    }

    std::vector<fs::path> folders_;
    fs::path lock_path_;  // in the first folder that could be made private; empty before claim_lock()
    fs::path socket_path_;
    int lock_fd_ = -1;
    int listen_fd_ = -1;
    int pidfd_ = -1;
    int opened_pid_ = 0;
    std::function<void(const std::string&)> on_request_;
    std::unique_ptr<QSocketNotifier> listener_;
    std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace

std::unique_ptr<InstanceSystem> posix::make_instance_system(const std::vector<std::filesystem::path>& folders) {
    return std::make_unique<PosixInstanceSystem>(folders);
}

}  // namespace quillet
