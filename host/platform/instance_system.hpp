#pragma once
// What the single-instance guard needs from the operating system: a per-user
// lock that only one process holds at a time (the primary), a channel that
// hands a later launch's request to the holder, and the process calls a
// takeover of a hung holder needs. Every method but serve() runs on the main
// thread before any window or web view exists.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace quillet {

enum class LockClaim { Owned, Held };

// The longest request text a primary takes; a longer one is refused (a
// directory and a command line are far shorter).
inline constexpr size_t kMaxInstanceRequestBytes = 64 * 1024;

enum class Delivery {
    Delivered,  // the primary took the request
    Refused,    // the primary answered that it will not take it (too long, or too many waiting)
    NoPrimary,  // no channel to the holder of the lock exists
    NoAnswer,   // the channel exists but the primary answered nothing in time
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
    // The system call that makes the lock, as the log names it when claim_lock() fails.
    virtual std::string lock_call() const = 0;
    // While another process holds the lock: hands `text` to it and waits up to
    // `timeout` for its answer.
    virtual Delivery send_request(const std::string& text, std::chrono::milliseconds timeout) = 0;
    // The process id the holder of the lock published; 0 when there is none.
    virtual int primary_pid() = 0;
    virtual int own_pid() = 0;
    // The full path of this process's executable; errors carry the system's text.
    virtual Result<std::string> own_executable() = 0;
    // Whether executable paths compare without regard to ASCII letter case on this system.
    virtual bool paths_ignore_case() const = 0;
    // Takes hold of process `pid` for the four calls below, so that all of them
    // reach that one process even if its id is reused; errors carry the system's text.
    virtual Status open_process(int pid) = 0;
    // The full path of the opened process's executable; errors carry the system's text.
    virtual Result<std::string> opened_executable() = 0;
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

}  // namespace quillet
