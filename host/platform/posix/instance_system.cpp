// The single-instance objects on Linux, all in one folder private to the
// user (0700): an flock(2) on "com.quillet.app-sim" (the kernel drops it when
// its holder dies), the holder's pid written into that file, and a local
// socket "com.quillet.app-siw" on which the primary takes requests. A
// request is the text, then the end of the sender's writing; the receipt is
// one byte "1" written back.

#include "platform/instance_system.hpp"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <map>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quillet {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A request is a directory and a command line; anything longer is not one.
constexpr size_t kMaxRequestBytes = 64 * 1024;
// A sender that has not finished its request by then is dropped.
constexpr int kRequestReadMs = 5000;
constexpr auto kLockPoll = std::chrono::milliseconds(10);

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
    explicit PosixInstanceSystem(fs::path folder)
        : folder_(std::move(folder)), lock_path_(folder_ / "com.quillet.app-sim"), socket_path_(folder_ / "com.quillet.app-siw") {}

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
        if (auto made = private_folder(folder_); !made) return Error{made.error()};
        lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock_fd_ < 0) return Error{os_error(errno)};
        if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return LockClaim::Owned;
        if (errno == EWOULDBLOCK) return LockClaim::Held;
        int err = errno;
        ::close(lock_fd_);
        lock_fd_ = -1;
        return Error{os_error(err)};
    }

    Delivery send_request(const std::string& text, std::chrono::milliseconds timeout) override {
        auto deadline = Clock::now() + timeout;
        auto addr = socket_address(socket_path_);
        if (!addr) return Delivery::NoPrimary;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return Delivery::NoPrimary;
        Delivery result = exchange(fd, addr.value(), text, deadline);
        ::close(fd);
        return result;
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
    Result<std::string> executable_of(int pid) override { return read_link(fmt::format("/proc/{}/exe", pid)); }
    bool paths_ignore_case() const override { return false; }

    Status open_process(int pid) override {
        close_process();
        int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) return Error{os_error(errno)};
        pidfd_ = fd;
        return ok_status();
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
        auto addr = socket_address(socket_path_);
        if (!addr) return Error{addr.error()};
        // Whatever socket is there belonged to a primary that has ended: this process holds the lock now.
        ::unlink(socket_path_.c_str());
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return Error{os_error(errno)};
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr.value()), sizeof(sockaddr_un)) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            int err = errno;
            ::close(fd);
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
        std::unique_ptr<QSocketNotifier> notifier;
        ~Connection() {
            // The notifier may be the one whose event is being handled: it goes once that is done.
            notifier->setEnabled(false);
            notifier.release()->deleteLater();
            ::close(fd);
        }
    };

    static Delivery exchange(int fd, const sockaddr_un& addr, const std::string& text, Clock::time_point deadline) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            // A full backlog: the primary has stopped taking connections.
            if (errno == EAGAIN) return Delivery::NoAnswer;
            return Delivery::NoPrimary;
        }
        std::string_view rest = text;
        while (!rest.empty()) {
            ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n > 0) {
                rest.remove_prefix(static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN && wait_fd(fd, POLLOUT, deadline)) continue;
            return Delivery::NoAnswer;
        }
        ::shutdown(fd, SHUT_WR);
        while (wait_fd(fd, POLLIN, deadline)) {
            char receipt = 0;
            ssize_t n = ::recv(fd, &receipt, 1, 0);
            if (n == 1) return receipt == '1' ? Delivery::Delivered : Delivery::NoAnswer;
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) break;
        }
        return Delivery::NoAnswer;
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
                c.text.append(buf, static_cast<size_t>(n));
                if (c.text.size() > kMaxRequestBytes) {
                    connections_.erase(it);
                    return;
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;  // more to come
            break;
        }
        if (::send(fd, "1", 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
            connections_.erase(it);
            return;
        }
        std::string text = std::move(c.text);
        connections_.erase(it);
        if (on_request_) on_request_(text);
    }

    fs::path folder_;
    fs::path lock_path_;
    fs::path socket_path_;
    int lock_fd_ = -1;
    int listen_fd_ = -1;
    int pidfd_ = -1;
    std::function<void(const std::string&)> on_request_;
    std::unique_ptr<QSocketNotifier> listener_;
    std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace

std::unique_ptr<InstanceSystem> make_instance_system(const std::filesystem::path& folder) {
    return std::make_unique<PosixInstanceSystem>(folder);
}

}  // namespace quillet
