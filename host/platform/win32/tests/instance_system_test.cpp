/*
 * Tests single-instance handling with real processes: the test executable restarts itself in
 * registered child roles that act as later launches or as a primary that never answers. A primary
 * owns the lock, publishes its window and serves requests. A later launch finds the lock held and
 * sends a request, getting Delivered, Refused or NoAnswer back. The tests cover forwarding of the
 * directory and arguments, each launch verb, and ending a hung primary of the same executable
 * while leaving one from another path alone. They also check the request size limit and the bound
 * on requests kept before serving starts.
 */
#include "platform/win32/instance_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "child_process.hpp"
#include "core/launch_verbs.hpp"
#include "core/single_instance.hpp"
#include "message_pump.hpp"
#include "platform/win32/system_error.hpp"

namespace quillet::win32 {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::pump_until;

// A later launch: hands "{dir}|{args}" to the primary; 0 once it took it.
int forward_role(const std::vector<std::string>& args) {
    Win32InstanceSystem system;
    auto claim = system.claim_lock();
    // Exit code 3 means the lock was not already held by another process, and 4 that the primary
    // did not take the request.
    if (!claim || claim.value() != LockClaim::Held) return 3;
    wchar_t dir[1024];
    DWORD n = GetCurrentDirectoryW(1024, dir);
    std::string text = utf8(std::wstring_view(dir, n));
    text += '|';
    // The request is the directory and the arguments joined by '|': from C:\Temp with
    // --from-shortcut and "b c" it is C:\Temp|--from-shortcut|b c.
    for (size_t i = 0; i < args.size(); ++i) text += (i ? "|" : "") + args[i];
    return system.send_request(text, 5000ms) == Delivery::Delivered ? 0 : 4;
}

// A later launch whose request is `args[0]` bytes long: 0 taken, 5 refused, 4 no answer.
int forward_bytes_role(const std::vector<std::string>& args) {
    Win32InstanceSystem system;
    auto claim = system.claim_lock();
    if (!claim || claim.value() != LockClaim::Held || args.empty()) return 3;
    // A request of args[0] copies of 'x', so the parent chooses the exact byte count.
    switch (system.send_request(std::string(std::stoul(args[0]), 'x'), 5000ms)) {
        case Delivery::Delivered: return 0;
        case Delivery::Refused: return 5;
        default: return 4;
    }
}

// A primary whose thread never reads its messages again.
int hung_primary_role(const std::vector<std::string>&) {
    Win32InstanceSystem system;
    auto claim = system.claim_lock();
    if (!claim || claim.value() != LockClaim::Owned) return 3;
    if (!system.publish()) return 4;
    // Serving starts, then the thread sleeps forever, so messages to its window are never
    // processed and senders get no answer.
    system.serve([](const std::string&) {});
    Sleep(INFINITE);
    return 0;
}

// A later launch with Quillet's command line `args`: hands over the request
// main builds from it; 0 once taken.
int forward_command_role(const std::vector<std::string>& args) {
    auto command = parse_launch_args(args);
    // Exit 6 when the arguments do not parse as a run command.
    if (command.kind != LaunchCommand::Kind::Run) return 6;
    Win32InstanceSystem system;
    auto claim = system.claim_lock();
    if (!claim || claim.value() != LockClaim::Held) return 3;
    // A fixed directory and executable path; only the verb comes from the arguments.
    std::string request = instance_request_text("C:\\Users\\me", launch_request_args("C:\\Quillet\\quillet.exe", command.verb));
    return system.send_request(request, 5000ms) == Delivery::Delivered ? 0 : 4;
}

// Registered during static initialization under the names the tests pass to ChildProcess.
const test_support::RegisterChildRole kForward("forward", forward_role);
const test_support::RegisterChildRole kForwardCommand("forward-command", forward_command_role);
const test_support::RegisterChildRole kForwardBytes("forward-bytes", forward_bytes_role);
const test_support::RegisterChildRole kHungPrimary("hung-primary", hung_primary_role);

std::string lower(std::string s) {
    // ASCII-only lowering, enough to compare paths that differ only in letter case.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    return s;
}

// Polls without pumping: the process under test is the one that must not answer.
bool wait_for_primary(Win32InstanceSystem& system, int pid) {
    // Up to 200 polls 50 ms apart, about 10 seconds in all.
    for (int i = 0; i < 200; ++i) {
        if (system.primary_pid() == pid) return true;
        Sleep(50);
    }
    return false;
}

std::wstring temp_folder() {
    wchar_t path[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, path);
    std::wstring dir(path, n);
    while (!dir.empty() && dir.back() == L'\\') dir.pop_back();
    return dir;
}

// A primary that owns the lock, is published and keeps every request it is sent.
class Win32ServingPrimary : public ::testing::Test {
protected:
    void SetUp() override {
        auto claim = primary.claim_lock();
        ASSERT_TRUE(claim.ok()) << claim.error();
        // No other instance runs, so the lock must come back newly owned.
        ASSERT_EQ(claim.value(), LockClaim::Owned);
        ASSERT_TRUE(primary.publish().ok());
        primary.serve([this](const std::string& text) { requests.push_back(text); });
    }

    Win32InstanceSystem primary;
    std::vector<std::string> requests;
};

TEST_F(Win32ServingPrimary, ASecondLaunchForwardsItsDirectoryAndArgumentsAndEnds) {

    std::wstring dir = temp_folder();
    ChildProcess second(test_support::own_executable_path(), "forward", {"--from-shortcut", "b c"}, dir);
    ASSERT_TRUE(second.started());
    // Pumps for up to 10 s, so the primary can receive the request, until the request has arrived
    // and the child has ended.
    ASSERT_TRUE(pump_until([&] { return !requests.empty() && !second.running(); }, 10s));
    EXPECT_EQ(second.exit_code(0), DWORD{0});
    EXPECT_EQ(requests, std::vector<std::string>{utf8(dir) + "|--from-shortcut|b c"});

    // A WM_COPYDATA with another tag is answered and ignored.
    std::string other = "not a request";
    // Tag 7 is not the request tag; the text is sent with its terminating zero.
    COPYDATASTRUCT data{7, static_cast<DWORD>(other.size() + 1), other.data()};
    // The window is found by its class and title; the answer is 1 even though no request is
    // recorded.
    EXPECT_EQ(SendMessageW(FindWindowW(L"com.quillet.app-sic", L"com.quillet.app-siw"), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)),
              1);
    test_support::pump_for(100ms);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(Win32ServingPrimary, EachLaunchVerbReachesThePrimaryAndReadsBackAsThatVerb) {

    // No arguments give no verb, and extra arguments after --click-through still read as that
    // verb.
    const std::vector<std::pair<std::vector<std::string>, std::optional<LaunchVerb>>> launches = {
        {{}, std::nullopt},
        {{"--toggle"}, LaunchVerb::Toggle},
        {{"--click-through", "-platform", "windows"}, LaunchVerb::ClickThrough},
        {{"--whiteboard"}, LaunchVerb::Whiteboard},
        {{"--clear"}, LaunchVerb::Clear},
        {{"--undo"}, LaunchVerb::Undo},
    };
    for (const auto& [args, verb] : launches) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // Cleared so each launch is checked against its own request only.
        requests.clear();
        ChildProcess launch(test_support::own_executable_path(), "forward-command", args, temp_folder());
        ASSERT_TRUE(launch.started());
        ASSERT_TRUE(pump_until([&] { return !requests.empty() && !launch.running(); }, 10s));
        EXPECT_EQ(launch.exit_code(0), DWORD{0});
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(request_verb(requests[0]), verb) << requests[0];
    }
}

TEST(Win32InstanceSystem, AHungPrimaryOfTheSameExecutableIsEndedAndItsMutexArrivesAbandoned) {
    // The hung primary is the child, so this process plays the later launch.
    ChildProcess hung(test_support::own_executable_path(), "hung-primary", {});
    ASSERT_TRUE(hung.started());
    Win32InstanceSystem second;
    ASSERT_TRUE(wait_for_primary(second, hung.pid())) << "the primary's window never appeared";
    auto claim = second.claim_lock();
    ASSERT_TRUE(claim.ok()) << claim.error();
    // The child holds the lock, so this claim reports Held.
    EXPECT_EQ(claim.value(), LockClaim::Held);

    // The primary never pumps, so the send gives up after 1000 ms.
    EXPECT_EQ(second.send_request("C:\\|again", 1000ms), Delivery::NoAnswer);
    // One handle for the check and the end.
    ASSERT_TRUE(second.open_process(hung.pid()).ok());
    auto own = second.own_executable();
    auto theirs = second.opened_executable();
    ASSERT_TRUE(own.ok()) << own.error();
    ASSERT_TRUE(theirs.ok()) << theirs.error();
    // Compared case-insensitively: both processes run the same file.
    EXPECT_EQ(lower(theirs.value()), lower(own.value()));
    ASSERT_TRUE(second.terminate_process().ok());
    second.wait_process_exit(8000ms);
    second.close_process();
    // Exit code 1 comes from terminate_process; the ChildProcess destructor would have used 99.
    EXPECT_EQ(hung.exit_code(0), DWORD{1});

    LockWait wait = second.wait_for_lock(8000ms);
    // The mutex's owner died holding it, so the wait acquires it as abandoned and this process can
    // publish itself as primary.
    EXPECT_EQ(wait.outcome, LockWait::Outcome::Abandoned) << wait.error;
    ASSERT_TRUE(second.publish().ok());
    EXPECT_EQ(second.primary_pid(), second.own_pid());
}

TEST(Win32InstanceSystem, APrimaryFromAnotherPathReportsThatPathAndKeepsTheMutex) {
    std::wstring folder = temp_folder() + L"\\quillet-other-copy";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring copy = folder + L"\\quillet_win32_tests.exe";
    // FALSE lets a copy left by an earlier run be overwritten.
    ASSERT_TRUE(CopyFileW(test_support::own_executable_path().c_str(), copy.c_str(), FALSE)) << GetLastError();
    {
        // The enclosing block ends the child through the ChildProcess destructor before the copy
        // is deleted below.
        ChildProcess hung(copy, "hung-primary", {});
        ASSERT_TRUE(hung.started());
        Win32InstanceSystem second;
        ASSERT_TRUE(wait_for_primary(second, hung.pid()));
        ASSERT_TRUE(second.claim_lock().ok());
        EXPECT_EQ(second.send_request("C:\\|again", 1000ms), Delivery::NoAnswer);

        ASSERT_TRUE(second.open_process(hung.pid()).ok());
        auto own = second.own_executable();
        auto theirs = second.opened_executable();
        second.close_process();
        ASSERT_TRUE(own.ok() && theirs.ok());
        // A copy at another path is reported by that path and not ended.
        EXPECT_NE(lower(theirs.value()), lower(own.value()));
        EXPECT_EQ(lower(theirs.value()), lower(utf8(copy)));

        // The lock stays with the running copy, so a short wait times out.
        EXPECT_EQ(second.wait_for_lock(300ms).outcome, LockWait::Outcome::TimedOut);
        EXPECT_TRUE(hung.running());
    }
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(Win32InstanceSystem, AnOverlongRequestIsRefusedWithAnAnswerAndThePrimaryServesOn) {
    Win32InstanceSystem primary;
    ASSERT_EQ(primary.claim_lock().value(), LockClaim::Owned);
    ASSERT_TRUE(primary.publish().ok());
    std::vector<size_t> sizes;
    primary.serve([&](const std::string& text) { sizes.push_back(text.size()); });

    struct Case {
        size_t bytes;
        DWORD code;  // 0 taken, 5 refused
    };
    // 65,536 bytes are taken and anything longer is refused with an answer; the final 10-byte
    // request shows the primary still serves.
    for (const auto& c : {Case{65'536, 0}, Case{65'537, 5}, Case{70'000, 5}, Case{10, 0}}) {
        ChildProcess later(test_support::own_executable_path(), "forward-bytes", {std::to_string(c.bytes)});
        ASSERT_TRUE(later.started());
        ASSERT_TRUE(pump_until([&] { return !later.running(); }, 10s)) << c.bytes;
        EXPECT_EQ(later.exit_code(0), c.code) << c.bytes;
    }
    test_support::pump_for(100ms);
    // Only the requests that were taken reach the handler.
    EXPECT_EQ(sizes, (std::vector<size_t>{65'536, 10}));
}

TEST(Win32InstanceSystem, RequestsWaitingForThePrimaryToServeAreBounded) {
    Win32InstanceSystem primary;
    ASSERT_EQ(primary.claim_lock().value(), LockClaim::Owned);
    ASSERT_TRUE(primary.publish().ok());
    // Not serving yet: requests are kept until it does, up to a bound; the rest are answered as refused.
    Win32InstanceSystem sender;
    std::vector<Delivery> answers;
    // The primary is published but not serving yet, so requests are kept for later.
    for (int i = 0; i < 20; ++i) answers.push_back(sender.send_request("C:\\|" + std::to_string(i), 1000ms));
    // Sixteen are kept, and the remaining four, the last included, are refused.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), Delivery::Delivered), 16);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), Delivery::Refused), 4);
    EXPECT_EQ(answers.back(), Delivery::Refused);

    std::vector<std::string> requests;
    primary.serve([&](const std::string& text) { requests.push_back(text); });
    ASSERT_TRUE(pump_until([&] { return requests.size() == 16; }));
    // Once serving starts, the kept requests arrive in the order they were sent.
    EXPECT_EQ(requests.front(), "C:\\|0");
    EXPECT_EQ(requests.back(), "C:\\|15");
}

}  // namespace
}  // namespace quillet::win32
