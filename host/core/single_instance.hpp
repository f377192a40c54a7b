#pragma once
// One Quillet per user: a later launch hands its request to the running
// primary and ends; a hung primary of the same executable is replaced.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/instance_system.hpp"

namespace quillet {

inline constexpr std::chrono::milliseconds kInstanceRequestTimeout{5000};
inline constexpr std::chrono::milliseconds kInstanceExitWait{8000};
inline constexpr std::chrono::milliseconds kInstanceExitPause{50};
inline constexpr std::chrono::milliseconds kInstanceLockWait{8000};

// How a launch's start ends. On the way it may take over a hung primary
// (ending it when it runs the same executable) and wait for the lock.
enum class InstanceState {
    Primary,     // holds the lock (or runs unguarded when the lock could not be made)
    Forwarding,  // handed its request to the primary; ends with exit code 0
    Ended,       // did not get the lock; ends with exit code 0
};

// What a launch sends: its current directory, then "|" and each argument.
std::string instance_request_text(const std::string& current_dir, const std::vector<std::string>& args);

// Where the lock and the channel may live, in order: the user's runtime folder
// when it is set and absolute, then the "instance" folder inside `state_dir`
// (used when the first belongs to another user).
std::vector<std::filesystem::path> instance_folders(const std::optional<std::string>& runtime_dir, const std::filesystem::path& state_dir);

class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(InstanceSystem& system) : system_(system) {}

    // Called once at start, before any window: decides this launch's part.
    // Primary means start-up goes on; Forwarding and Ended mean exit with code 0.
    InstanceState start(const std::string& request);
    // The primary's request handler, on the event-loop thread; does nothing when start() did not make this the primary.
    void serve(std::function<void(const std::string&)> on_request);

private:
    InstanceState take_over();
    InstanceState wait_for_lock();
    InstanceState become_primary();

    InstanceSystem& system_;
    bool published_ = false;
};

}  // namespace quillet
