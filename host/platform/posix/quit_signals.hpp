#pragma once
// SIGINT and SIGTERM as quit requests: the handler writes to a pipe that a
// socket notifier reads on the event-loop thread.

#include <memory>

#include "platform/quit_signals.hpp"

namespace quillet::posix {

// Installs the handlers; fails with the system's reason.
Result<std::unique_ptr<QuitSignals>> catch_quit_signals();

}  // namespace quillet::posix
