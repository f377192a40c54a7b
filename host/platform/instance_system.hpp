#pragma once
// What the single-instance guard needs from the operating system: a per-user
// lock that only one process holds at a time (the primary), a channel that
// hands a later launch's request to the holder, and the process calls a
// takeover of a hung holder needs. Every method but serve() runs on the main
// thread before any window or web view exists.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/result.hpp"

namespace quillet {

enum class LockClaim { Owned, Held };

enum class Delivery {
    Delivered,  // the primary took the request
    NoPrimary,  // no channel to the holder of the lock exists
    NoAnswer,   // the channel exists but the primary did not take the request in time
};

struct LockWait {
    enum class Outcome { Acquired, Abandoned, TimedOut, Failed };
    Outcome outcome = Outcome::Failed;
    std::string error;  // the system's text when Failed
};

class InstanceSystem {
public:
    virtual ~InstanceSystem() = default;

    // Tries to take the lock without waiting. Fails with the system's text
    // when the lock cannot be made at all (the caller then runs unguarded).
    virtual Result<LockClaim> claim_lock() = 0;
    // While another process holds the lock: hands `text` to it and waits up to
    // `timeout` for its receipt.
    virtual Delivery send_request(const std::string& text, std::chrono::milliseconds timeout) = 0;
    // The process id the holder of the lock published; 0 when there is none.
    virtual int primary_pid() = 0;
    virtual int own_pid() = 0;
    // The full path of this process's executable, or of process `pid`'s; errors carry the system's text.
    virtual Result<std::string> own_executable() = 0;
    virtual Result<std::string> executable_of(int pid) = 0;
    // Whether executable paths compare without regard to ASCII letter case on this system.
    virtual bool paths_ignore_case() const = 0;
    // Takes hold of process `pid` for the three calls below; errors carry the system's text.
    virtual Status open_process(int pid) = 0;
    // Ends the opened process at once; it cannot refuse or delay it.
    virtual Status terminate_process() = 0;
    // Returns when the opened process has ended, or after `timeout`.
    virtual void wait_process_exit(std::chrono::milliseconds timeout) = 0;
    virtual void close_process() = 0;
    virtual void pause(std::chrono::milliseconds duration) = 0;
    // Waits up to `timeout` for the lock; Acquired or Abandoned make this process its holder.
    virtual LockWait wait_for_lock(std::chrono::milliseconds timeout) = 0;
    // The holder of the lock only: publishes this process's id and opens the
    // channel. Requests sent from now on wait for serve(). Errors carry the system's text.
    virtual Status publish() = 0;
    // Called once on the event-loop thread after publish(): from then on each
    // request's text goes to `on_request` on that thread, after the sender has
    // had its receipt. Requests from another user are never taken.
    virtual void serve(std::function<void(const std::string&)> on_request) = 0;
};

// Called once from main, before the application object: this OS's objects,
// kept in `folder` (made private to the user when the lock is first claimed).
std::unique_ptr<InstanceSystem> make_instance_system(const std::filesystem::path& folder);

}  // namespace quillet
