// SIGINT and SIGTERM, kept in a pipe by the signal handler and read on the
// event-loop thread through a socket notifier.

#include "quit_signals.hpp"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quillet {

namespace {

// Stays open for the life of the process, so a signal during teardown is harmless.
int g_pipe[2] = {-1, -1};

// Only async-signal-safe work here: wake the event loop through the pipe.
void on_posix_signal(int) {
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] auto n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

class PosixQuitSignals final : public QuitSignals {
public:
    void watch(std::function<void()> on_quit) override {
        notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [on_quit = std::move(on_quit)] {
            char buf[16];
            while (::read(g_pipe[0], buf, sizeof buf) > 0) {
            }
            on_quit();
        });
    }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

Result<std::unique_ptr<QuitSignals>> posix::catch_quit_signals() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return Error{std::strerror(errno)};
    struct sigaction sa {};
    sa.sa_handler = on_posix_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &sa, nullptr) != 0 || ::sigaction(SIGTERM, &sa, nullptr) != 0) return Error{std::strerror(errno)};
    return std::unique_ptr<QuitSignals>(std::make_unique<PosixQuitSignals>());
}

}  // namespace quillet
