/*
 * Stands in for the operating-system side of single-instance handling: claiming the lock, sending
 * a request to a running primary, and opening, terminating and waiting on the primary's process.
 * Most calls append a tag to `calls`, some with their numeric argument, so a test can assert the
 * exact order the code under test used. The pid, executable, case and lock-name queries append
 * nothing. A failure is chosen by setting the matching error string to non-empty text before the
 * call.
 */
#pragma once
// A scripted single-instance system: each answer is a member to set, and
// every call is recorded by name in `calls`.

#include <string>
#include <vector>

#include "platform/instance_system.hpp"

namespace quillet {

class FakeInstanceSystem : public InstanceSystem {
public:
    Result<LockClaim> claim_lock() override {
        calls.push_back("claim_lock");
        // An empty claim_error means success. Any text fails the claim with that text, taking
        // precedence over `claim`.
        if (!claim_error.empty()) return Error{claim_error};
        return claim;
    }
    std::string lock_call() const override { return "CreateMutexW"; }
    // Records the text and the timeout on every call, then answers the scripted `delivery`
    // whatever they were.
    Delivery send_request(const std::string& text, std::chrono::milliseconds timeout) override {
        calls.push_back("send_request");
        sent.push_back(text);
        send_timeout = timeout;
        return delivery;
    }
    int primary_pid() override { return primary; }
    int own_pid() override { return own; }
    Result<std::string> own_executable() override { return own_exe; }
    bool paths_ignore_case() const override { return ignore_case; }
    // The pid goes into the tag, so opening pid 42 records "open_process 42".
    Status open_process(int pid) override {
        calls.push_back("open_process " + std::to_string(pid));
        if (!open_error.empty()) return Error{open_error};
        return ok_status();
    }
    Result<std::string> opened_executable() override {
        calls.push_back("opened_executable");
        // An empty primary_exe makes resolution fail with a not-found error, so that case needs no
        // separate error member.
        if (primary_exe.empty()) return Error{"No such file or directory (os error 2)"};
        return primary_exe;
    }
    Status terminate_process() override {
        calls.push_back("terminate_process");
        if (!terminate_error.empty()) return Error{terminate_error};
        return ok_status();
    }
    // Only records the timeout; nothing waits, so tests that go through exit waits and pauses
    // finish at once.
    void wait_process_exit(std::chrono::milliseconds timeout) override {
        calls.push_back("wait_process_exit " + std::to_string(timeout.count()));
    }
    void close_process() override { calls.push_back("close_process"); }
    void pause(std::chrono::milliseconds duration) override { calls.push_back("pause " + std::to_string(duration.count())); }
    LockWait wait_for_lock(std::chrono::milliseconds timeout) override {
        calls.push_back("wait_for_lock " + std::to_string(timeout.count()));
        return lock_wait;
    }
    Status publish() override {
        calls.push_back("publish");
        if (!publish_error.empty()) return Error{publish_error};
        return ok_status();
    }
    // Keeps the callback in `handler` so a test can call it to play an incoming request.
    void serve(std::function<void(const std::string&)> on_request) override {
        calls.push_back("serve");
        handler = std::move(on_request);
    }

    LockClaim claim = LockClaim::Owned;
    std::string claim_error;
    Delivery delivery = Delivery::Delivered;
    int primary = 0;
    int own = 100;
    std::string own_exe = "/opt/quillet/quillet";
    std::string primary_exe;  // empty: the primary's executable cannot be resolved
    bool ignore_case = false;
    std::string open_error;
    std::string terminate_error;
    // By default the wait acquires the lock, with an empty second field.
    LockWait lock_wait{LockWait::Outcome::Acquired, ""};
    std::string publish_error;

    std::vector<std::string> calls;
    std::vector<std::string> sent;
    // Zero until send_request runs, then the timeout of the latest call.
    std::chrono::milliseconds send_timeout{0};
    std::function<void(const std::string&)> handler;
};

}  // namespace quillet
