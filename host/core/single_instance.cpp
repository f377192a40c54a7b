/*
 * Decides at start-up whether this launch runs as the single primary instance. start() first
 * claims the system lock. An owner publishes its request channel; otherwise the request is sent to
 * the current owner, and an owner that does not answer is ended, but only when its executable path
 * matches this one's, before waiting for the lock. Each path ends in one of the three
 * InstanceStates, and serve() acts only after become_primary() published the channel.
 */
#include "single_instance.hpp"

#include <algorithm>
#include <cctype>
#include <spdlog/spdlog.h>

#include "app_paths.hpp"
#include "common/printable_text.hpp"

namespace quillet {

namespace {

bool same_path(const std::string& a, const std::string& b, bool ignore_case) {
    if (!ignore_case) return a == b;
    // Only ASCII letters fold; other bytes, including those of multi-byte characters, must match
    // exactly.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); };
    // Unequal lengths always differ, even when ignoring case.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string wait_text(const LockWait& wait) {
    switch (wait.outcome) {
        case LockWait::Outcome::Acquired: return "acquired";
        case LockWait::Outcome::Abandoned: return "abandoned";
        case LockWait::Outcome::TimedOut: return "timed out";
        case LockWait::Outcome::Failed: break;
    }
    // Failed, and any outcome not listed, falls through to the error text.
    return "failed: " + printable_text(wait.error);
}

}  // namespace

std::string instance_request_text(const std::string& current_dir, const std::vector<std::string>& args) {
    std::string joined;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) joined += '|';
        joined += args[i];
    }
    // Directory "/tmp" with arguments "a" and "b" gives "/tmp|a|b"; with no arguments it gives
    // "/tmp|", so the separator after the directory is always present.
    return current_dir + "|" + joined;
}

std::vector<std::filesystem::path> instance_folders(const std::optional<std::string>& runtime_dir, const std::filesystem::path& state_dir) {
    std::vector<std::filesystem::path> folders;
    // An unset, empty or relative runtime directory is skipped, leaving the state-directory folder
    // as the only entry.
    if (runtime_dir && !runtime_dir->empty() && std::filesystem::path(*runtime_dir).is_absolute())
        folders.push_back(std::filesystem::path(*runtime_dir) / kAppIdentifier);
    folders.push_back(state_dir / "instance");
    return folders;
}

InstanceState SingleInstanceGuard::start(const std::string& request) {
    auto claim = system_.claim_lock();
    if (!claim) {
        spdlog::warn("single-instance: {} failed ({})", system_.lock_call(), printable_text(claim.error()));
        // Without a lock there is no guard at all: this launch goes on as primary, and published_
        // stays false, so serve() does nothing.
        return InstanceState::Primary;
    }
    if (claim.value() == LockClaim::Owned) return become_primary();

    switch (system_.send_request(request, kInstanceRequestTimeout)) {
        case Delivery::Delivered: return InstanceState::Forwarding;
        case Delivery::Refused:
            // The primary answered: it is alive, so it is left alone, and this launch ends.
            spdlog::warn("single-instance: primary refused the request ({} bytes); exiting", request.size());
            return InstanceState::Ended;
        case Delivery::NoAnswer:
            spdlog::info("single-instance: primary did not respond within {}ms; taking over", kInstanceRequestTimeout.count());
            return take_over();
        // NoPrimary leaves the takeover to the lock wait below.
        case Delivery::NoPrimary: break;
    }
    spdlog::warn("single-instance: mutex held but SI window missing; attempting takeover");
    return wait_for_lock();
}

InstanceState SingleInstanceGuard::take_over() {
    int pid = system_.primary_pid();
    // Pid 0 (no pid known) or this process's own pid is never ended; only the lock wait follows.
    if (pid == 0 || pid == system_.own_pid()) return wait_for_lock();

    // One hold on the process for the check and the end: a pid reused in
    // between cannot turn the end onto another process.
    if (auto opened = system_.open_process(pid); !opened) {
        spdlog::warn("single-instance: OpenProcess({}) failed ({})", pid, printable_text(opened.error()));
        return wait_for_lock();
    }
    auto own = system_.own_executable();
    auto theirs = system_.opened_executable();
    if (!own || !theirs) {
        spdlog::warn("single-instance: could not resolve image for pid {}", pid);
        system_.close_process();
        return wait_for_lock();
    }
    // Case is ignored only where the system reports that paths ignore it.
    if (!same_path(theirs.value(), own.value(), system_.paths_ignore_case())) {
        spdlog::warn("single-instance: refusing to terminate pid {} ({} != {})", pid, printable_text(theirs.value()),
                     printable_text(own.value()));
        system_.close_process();
        return wait_for_lock();
    }
    spdlog::info("single-instance: terminating hung primary pid {}", pid);
    if (auto ended = system_.terminate_process(); ended) {
        // The wait's result is not checked; the short pause follows before the lock is tried.
        system_.wait_process_exit(kInstanceExitWait);
        system_.close_process();
        system_.pause(kInstanceExitPause);
    } else {
        spdlog::warn("single-instance: TerminateProcess({}) failed ({})", pid, printable_text(ended.error()));
        system_.close_process();
    }
    return wait_for_lock();
}

InstanceState SingleInstanceGuard::wait_for_lock() {
    auto wait = system_.wait_for_lock(kInstanceLockWait);
    // An abandoned lock, left by a process that ended while holding it, is now owned by this one,
    // so it counts as acquired.
    if (wait.outcome == LockWait::Outcome::Acquired || wait.outcome == LockWait::Outcome::Abandoned) return become_primary();
    spdlog::warn("single-instance: could not acquire mutex after takeover attempt ({}); exiting", wait_text(wait));
    return InstanceState::Ended;
}

InstanceState SingleInstanceGuard::become_primary() {
    // Without its channel the primary still holds the lock: later launches
    // then wait for it and end, and never start a second copy.
    if (auto published = system_.publish(); !published)
        spdlog::warn("single-instance: could not open the request channel ({})", printable_text(published.error()));
    else
        published_ = true;
    return InstanceState::Primary;
}

void SingleInstanceGuard::serve(std::function<void(const std::string&)> on_request) {
    // Without a published channel the handler is dropped unused.
    if (published_) system_.serve(std::move(on_request));
}

}  // namespace quillet
