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

}  // namespace

Status catch_quit_signals() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return Error{std::strerror(errno)};
    struct sigaction sa {};
    sa.sa_handler = on_posix_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &sa, nullptr) != 0 || ::sigaction(SIGTERM, &sa, nullptr) != 0)
        return Error{std::strerror(errno)};
    return ok_status();
}

QuitSignals::QuitSignals(std::function<void()> on_signal, QObject* parent)
    : QObject(parent), on_signal_(std::move(on_signal)) {
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        on_signal_();
    });
}

}  // namespace quillet
