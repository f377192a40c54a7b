/*
 * Tests how SingleInstanceGuard decides this launch's role against a FakeInstanceSystem. Each
 * table case first adjusts the fake's lock claim, request delivery, published primary pid,
 * executables and injected errors. It then builds a guard, calls start, and compares three things:
 * the returned InstanceState, the ordered calls the fake recorded, and the captured log lines. The
 * call lists therefore pin down the order of the takeover path, not just its outcome. Separate
 * tests cover the send timeout, serving requests only once the channel opened, the request text
 * format and the choice of instance folders.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/single_instance.hpp"
#include "log_capture.hpp"
#include "platform/fake/fake_instance_system.hpp"

using namespace quillet;
using Calls = std::vector<std::string>;
using Outcome = LockWait::Outcome;

namespace {

// One table row. arrange runs on a fresh fake before the guard is built, and name becomes the test
// name. state, calls and log are the expected results of start.
struct GuardCase {
    const char* name;
    std::function<void(FakeInstanceSystem&)> arrange;
    InstanceState state;
    Calls calls;
    std::vector<std::string> log;
};

// A hung primary with pid 42 running the same executable as this launch.
void hung_same(FakeInstanceSystem& s) {
    s.claim = LockClaim::Held;
    s.delivery = Delivery::NoAnswer;
    s.primary = 42;
    // Matching executables make the identity check pass, so termination is the default for this
    // setup. Cases that want the primary left alone overwrite primary_exe after calling this.
    s.primary_exe = s.own_exe;
}

// The process is opened once: its executable is checked and it is ended through that one hold.
const Calls kTerminated = {"claim_lock",        "send_request",      "open_process 42",
                           "opened_executable", "terminate_process", "wait_process_exit 8000",
                           "close_process",     "pause 50",          "wait_for_lock 8000"};
// Like kTerminated up to the executable check, then close_process follows at once: no terminate,
// no wait for exit and no pause. The lock is still awaited with the same 8000 the fake records for
// every wait.
const Calls kLeftAlone = {"claim_lock", "send_request", "open_process 42", "opened_executable", "close_process", "wait_for_lock 8000"};
// The 5000ms here matches the send timeout checked in SendsTheRequestWithinFiveSeconds.
const std::string kNoAnswer = "info: single-instance: primary did not respond within 5000ms; taking over";
const std::string kNoWindow = "warn: single-instance: mutex held but SI window missing; attempting takeover";
const std::string kTimedOut = "warn: single-instance: could not acquire mutex after takeover attempt (timed out); exiting";

// Takes calls by value, so the shared sequences above stay untouched when a case appends "publish"
// to them.
Calls with(Calls calls, std::initializer_list<std::string> more) {
    calls.insert(calls.end(), more);
    return calls;
}

// Every Primary row ends its call list with "publish" except the one where the lock could not be
// created. Ended and Forwarding rows never publish.
const GuardCase kGuardCases[] = {
    {"lock free: primary, quietly", [](auto&) {}, InstanceState::Primary, {"claim_lock", "publish"}, {}},
    {"lock cannot be made: primary without a guard",
     [](auto& s) { s.claim_error = "Permission denied (os error 13)"; },
     InstanceState::Primary,
     {"claim_lock"},
     {"warn: single-instance: CreateMutexW failed (Permission denied (os error 13))"}},
    {"held, primary answers: forwards and ends",
     [](auto& s) { s.claim = LockClaim::Held; },
     InstanceState::Forwarding,
     {"claim_lock", "send_request"},
     {}},
    {"held, primary refuses the request: left alone, ends",
     [](auto& s) {
         // Although a hung pid 42 is set up, a refusal ends the launch before any process call.
         // The 13 bytes are the length of the request "/work|quillet" that the table test sends.
         hung_same(s);
         s.delivery = Delivery::Refused;
     },
     InstanceState::Ended,
     {"claim_lock", "send_request"},
     {"warn: single-instance: primary refused the request (13 bytes); exiting"}},
    {"held, no channel, lock comes free: primary",
     [](auto& s) {
         s.claim = LockClaim::Held;
         // With no primary answering, the process steps are skipped and the guard goes straight to
         // waiting for the lock. The fake's default wait acquires it, so this launch becomes
         // primary.
         s.delivery = Delivery::NoPrimary;
     },
     InstanceState::Primary,
     {"claim_lock", "send_request", "wait_for_lock 8000", "publish"},
     {kNoWindow}},
    {"held, no channel, lock stays held: ends",
     [](auto& s) {
         s.claim = LockClaim::Held;
         s.delivery = Delivery::NoPrimary;
         // A timed-out wait ends the launch and logs kTimedOut after kNoWindow.
         s.lock_wait = {Outcome::TimedOut, ""};
     },
     InstanceState::Ended,
     {"claim_lock", "send_request", "wait_for_lock 8000"},
     {kNoWindow, kTimedOut}},
    {"hung primary of the same executable: ended and replaced",
     hung_same,
     InstanceState::Primary,
     with(kTerminated, {"publish"}),
     {kNoAnswer, "info: single-instance: terminating hung primary pid 42"}},
    {"hung primary, lock abandoned by it: primary",
     [](auto& s) {
         hung_same(s);
         // An abandoned lock counts as acquired, so the takeover still yields Primary.
         s.lock_wait = {Outcome::Abandoned, ""};
     },
     InstanceState::Primary,
     with(kTerminated, {"publish"}),
     {kNoAnswer, "info: single-instance: terminating hung primary pid 42"}},
    {"hung primary that keeps the lock after it ended: ends",
     [](auto& s) {
         hung_same(s);
         // A failed wait ends the launch, and the error text appears in the log after "failed: ".
         s.lock_wait = {Outcome::Failed, "Bad file descriptor (os error 9)"};
     },
     InstanceState::Ended,
     kTerminated,
     {kNoAnswer, "info: single-instance: terminating hung primary pid 42",
      "warn: single-instance: could not acquire mutex after takeover attempt (failed: Bad file descriptor (os error 9)); exiting"}},
    {"hung primary of another path: left alone",
     [](auto& s) {
         hung_same(s);
         // A different path blocks termination. The log shows the primary's path, then "!=", then
         // this launch's own executable.
         s.primary_exe = "/home/me/copy/quillet";
         s.lock_wait = {Outcome::TimedOut, ""};
     },
     InstanceState::Ended,
     kLeftAlone,
     {kNoAnswer, "warn: single-instance: refusing to terminate pid 42 (/home/me/copy/quillet != /opt/quillet/quillet)", kTimedOut}},
    {"hung primary whose path holds a line break: logged on one line",
     [](auto& s) {
         hung_same(s);
         // The newline is logged as \n and the escape byte as \x1b, so the path text stays inside
         // one log line and sends no terminal control sequence.
         s.primary_exe = "/tmp/q\ninfo: forged\x1b[2J";
         s.lock_wait = {Outcome::TimedOut, ""};
     },
     InstanceState::Ended,
     kLeftAlone,
     {kNoAnswer, "warn: single-instance: refusing to terminate pid 42 (/tmp/q\\ninfo: forged\\x1b[2J != /opt/quillet/quillet)", kTimedOut}},
    {"path differing in case only, where case counts: left alone",
     [](auto& s) {
         hung_same(s);
         // Without ignore_case the comparison is exact, so a difference only in case refuses
         // termination.
         s.primary_exe = "/opt/Quillet/quillet";
         s.lock_wait = {Outcome::TimedOut, ""};
     },
     InstanceState::Ended,
     kLeftAlone,
     {kNoAnswer, "warn: single-instance: refusing to terminate pid 42 (/opt/Quillet/quillet != /opt/quillet/quillet)", kTimedOut}},
    {"path differing in case only, where case does not count: ended",
     [](auto& s) {
         hung_same(s);
         s.primary_exe = "/opt/Quillet/QUILLET";
         // ignore_case makes the paths compare equal despite the case difference. The default lock
         // wait then succeeds.
         s.ignore_case = true;
     },
     InstanceState::Primary,
     with(kTerminated, {"publish"}),
     {kNoAnswer, "info: single-instance: terminating hung primary pid 42"}},
    {"hung primary without a published pid: waits only",
     [](auto& s) {
         hung_same(s);
         // Pid 0 counts as no published pid: open_process is never called and the guard only
         // waits.
         s.primary = 0;
     },
     InstanceState::Primary,
     {"claim_lock", "send_request", "wait_for_lock 8000", "publish"},
     {kNoAnswer}},
    {"the published pid is our own: waits only",
     [](auto& s) {
         hung_same(s);
         // The guard never opens or ends its own pid.
         s.primary = s.own;
     },
     InstanceState::Primary,
     {"claim_lock", "send_request", "wait_for_lock 8000", "publish"},
     {kNoAnswer}},
    {"primary's executable cannot be resolved: waits only",
     [](auto& s) {
         hung_same(s);
         // An empty executable is treated as unresolvable. The process is opened and closed
         // without termination, and the lock still frees by default.
         s.primary_exe.clear();
     },
     InstanceState::Primary,
     with(kLeftAlone, {"publish"}),
     {kNoAnswer, "warn: single-instance: could not resolve image for pid 42"}},
    {"primary cannot be opened: waits only",
     [](auto& s) {
         hung_same(s);
         // Nothing was opened, so neither opened_executable nor close_process is recorded.
         s.open_error = "Operation not permitted (os error 1)";
     },
     InstanceState::Primary,
     {"claim_lock", "send_request", "open_process 42", "wait_for_lock 8000", "publish"},
     {kNoAnswer, "warn: single-instance: OpenProcess(42) failed (Operation not permitted (os error 1))"}},
    {"primary cannot be ended: handle closed, waits",
     [](auto& s) {
         hung_same(s);
         // After a failed terminate the handle is still closed, but the exit wait and the pause
         // are skipped before waiting for the lock.
         s.terminate_error = "Operation not permitted (os error 1)";
         s.lock_wait = {Outcome::TimedOut, ""};
     },
     InstanceState::Ended,
     {"claim_lock", "send_request", "open_process 42", "opened_executable", "terminate_process", "close_process", "wait_for_lock 8000"},
     {kNoAnswer, "info: single-instance: terminating hung primary pid 42",
      "warn: single-instance: TerminateProcess(42) failed (Operation not permitted (os error 1))", kTimedOut}},
    {"channel cannot be opened: still the primary",
     [](auto& s) { s.publish_error = "File name too long (os error 36)"; },
     InstanceState::Primary,
     {"claim_lock", "publish"},
     {"warn: single-instance: could not open the request channel (File name too long (os error 36))"}},
};

class GuardTable : public ::testing::TestWithParam<GuardCase> {};

// LogCapture is created before anything that logs, and arrange runs before the guard takes the
// fake. Every case sends the same request text.
TEST_P(GuardTable, DecidesThePartOfThisLaunch) {
    const auto& c = GetParam();
    test_support::LogCapture log;
    FakeInstanceSystem system;
    c.arrange(system);
    SingleInstanceGuard guard(system);
    EXPECT_EQ(guard.start("/work|quillet"), c.state);
    EXPECT_EQ(system.calls, c.calls);
    EXPECT_EQ(log.lines(), c.log);
}

INSTANTIATE_TEST_SUITE_P(SingleInstance, GuardTable, ::testing::ValuesIn(kGuardCases), [](const auto& info) {
    std::string name;
    // gtest accepts only letters, digits and underscores in parameter names, so every other
    // character in the row name becomes '_'. The cast avoids passing a negative char to isalnum.
    for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(SingleInstanceTest, SendsTheRequestWithinFiveSeconds) {
    FakeInstanceSystem system;
    system.claim = LockClaim::Held;
    SingleInstanceGuard guard(system);
    ASSERT_EQ(guard.start("/home/me|quillet|--flag"), InstanceState::Forwarding);
    // Exactly one send is recorded, and it carries the text unchanged.
    EXPECT_EQ(system.sent, std::vector<std::string>{"/home/me|quillet|--flag"});
    EXPECT_EQ(system.send_timeout.count(), 5000);
}

TEST(SingleInstanceTest, ServesRequestsOnlyWithAnOpenChannel) {
    for (bool channel : {true, false}) {
        FakeInstanceSystem system;
        if (!channel) system.publish_error = "File name too long (os error 36)";
        SingleInstanceGuard guard(system);
        ASSERT_EQ(guard.start("/|quillet"), InstanceState::Primary);
        std::vector<std::string> got;
        guard.serve([&](const std::string& text) { got.push_back(text); });
        // serve installs a handler on the fake only when publish succeeded. Otherwise the handler
        // stays empty and requests are never delivered.
        EXPECT_EQ(static_cast<bool>(system.handler), channel);
        if (channel) {
            // The handler passes the received text to the callback unchanged.
            system.handler("/tmp|quillet");
            EXPECT_EQ(got, std::vector<std::string>{"/tmp|quillet"});
        }
    }
}

// The directory, a '|' and the arguments joined by '|', with no escaping. A '|' inside the
// directory passes through as is, and an empty or final empty argument leaves a trailing '|'.
TEST(SingleInstanceTest, RequestTextIsTheDirectoryThenEachArgument) {
    struct Case {
        std::string dir;
        std::vector<std::string> args;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{
             {"/home/me", {"/usr/bin/quillet"}, "/home/me|/usr/bin/quillet"},
             {"/home/me", {"quillet", "--a", "b c"}, "/home/me|quillet|--a|b c"},
             {"/home/me", {}, "/home/me|"},
             {"/tmp/dir|with pipe", {"q"}, "/tmp/dir|with pipe|q"},
             {"/home/世界", {"q", ""}, "/home/世界|q|"},
         })
        EXPECT_EQ(instance_request_text(c.dir, c.args), c.text) << c.dir;
}

// The runtime folder's app subfolder comes first only when the variable is set, non-empty and
// absolute. state/instance is always the last entry.
TEST(SingleInstanceTest, FoldersAreTheRuntimeFolderWhenItIsAbsoluteThenTheStateFolder) {
    // An absolute path on this OS: "/run/user/1000" here, "C:/run/user/1000" on Windows.
    const std::string root = std::filesystem::absolute("x").root_name().string();
    const std::filesystem::path state = root + "/home/me/.local/state/com.quillet.app";
    using Folders = std::vector<std::filesystem::path>;
    struct Case {
        std::optional<std::string> runtime;
        Folders folders;
    };
    for (const auto& c : std::vector<Case>{
             {root + "/run/user/1000", {root + "/run/user/1000/com.quillet.app", state / "instance"}},
             {std::nullopt, {state / "instance"}},
             {"", {state / "instance"}},
             {"run/user/1000", {state / "instance"}},
         })
        EXPECT_EQ(instance_folders(c.runtime, state), c.folders) << c.runtime.value_or("(unset)");
}

}  // namespace
