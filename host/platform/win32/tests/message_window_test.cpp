#include "platform/win32/message_window.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "child_process.hpp"
#include "message_pump.hpp"

namespace quillet::win32 {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::pump_until;

// Any process on the desktop can find the window by its class and send it
// messages: these carry pointers that mean nothing in the receiving process.
int hostile_messages_role(const std::vector<std::string>&) {
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"com.quillet.app-message", nullptr);
    if (!window) return 3;
    const auto bogus = static_cast<LPARAM>(0x0000dead0000beefLL);
    DWORD_PTR answer = 0;
    PostMessageW(window, WM_APP + 1, 0, bogus);
    SendMessageTimeoutW(window, WM_APP + 2, 0, bogus, SMTO_NORMAL, 2000, &answer);
    // A creation message whose parameter would become the window's object.
    CREATESTRUCTW create{};
    create.lpCreateParams = reinterpret_cast<void*>(bogus);
    SendMessageTimeoutW(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create), SMTO_NORMAL, 2000, &answer);
    PostMessageW(window, WM_APP + 1, 0, bogus);
    SendMessageTimeoutW(window, WM_APP + 2, 0, bogus, SMTO_NORMAL, 2000, &answer);
    return 0;
}

const test_support::RegisterChildRole kHostile("hostile-messages", hostile_messages_role);

TEST(Win32MessageWindow, MessagesFromAnotherProcessRunNothingAndTheQueueWorksOn) {
    std::vector<int> handled;
    MessageWindow window([&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 7) handled.push_back(7);
        return std::nullopt;
    });
    ASSERT_NE(window.handle(), nullptr);
    int posted = 0;
    ASSERT_TRUE(window.post([&] { ++posted; }));

    ChildProcess hostile(test_support::own_executable_path(), "hostile-messages", {});
    ASSERT_TRUE(hostile.started());
    // Pumped while the other process sends, so its messages reach the window procedure.
    ASSERT_TRUE(pump_until([&] { return !hostile.running(); }, 20s));
    EXPECT_EQ(hostile.exit_code(0), DWORD{0});
    test_support::pump_for(100ms);
    EXPECT_EQ(posted, 1) << "the queued work runs once, whoever woke the thread";

    // Still this window's own object: posted and synchronous work and the handler keep working.
    ASSERT_TRUE(window.post([&] { ++posted; }));
    ASSERT_TRUE(pump_until([&] { return posted == 2; }));
    std::atomic<bool> synced = false;
    std::atomic<bool> returned = false;
    std::thread caller([&] { returned = window.run_sync([&] { synced = true; }); });
    ASSERT_TRUE(pump_until([&] { return returned.load(); }, 10s));
    caller.join();
    EXPECT_TRUE(synced);
    SendMessageW(window.handle(), WM_USER + 7, 0, 0);
    EXPECT_EQ(handled, std::vector<int>{7});
}

}  // namespace
}  // namespace quillet::win32
