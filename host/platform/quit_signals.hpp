#pragma once
// Requests from outside to end Quillet: Ctrl-C in the terminal that started
// it, or a service manager stopping it.

#include <functional>
#include <memory>

#include "common/result.hpp"

namespace quillet {

class QuitSignals {
public:
    virtual ~QuitSignals() = default;
    // Called once on the event-loop thread, after the application object exists:
    // from then on on_quit runs on the event-loop thread once for each batch of
    // requests caught since Platform::catch_quit_signals(), those caught before this call included.
    virtual void watch(std::function<void()> on_quit) = 0;
};

}  // namespace quillet
