#pragma once
// The console's control events as quit requests.

#include <memory>

#include "platform/quit_signals.hpp"

namespace quillet::win32 {

// Installs the console control handler; fails with the system's reason.
Result<std::unique_ptr<QuitSignals>> catch_quit_signals();

}  // namespace quillet::win32
