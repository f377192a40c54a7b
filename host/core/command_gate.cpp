/*
 * Counts the command calls in progress under one mutex and turns new ones away once closed. Each
 * Pass from enter() lowers the count when it is destroyed, and close() only stops new entries.
 */
#include "command_gate.hpp"

namespace quillet {

CommandGate::Pass::~Pass() {
    if (gate_) gate_->leave();
}

std::optional<CommandGate::Pass> CommandGate::enter() {
    std::lock_guard lock(mutex_);
    if (closed_) return std::nullopt;
    ++running_;
    return Pass(this);
}

void CommandGate::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
}

bool CommandGate::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

size_t CommandGate::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void CommandGate::leave() {
    std::lock_guard lock(mutex_);
    --running_;
}

}  // namespace quillet
