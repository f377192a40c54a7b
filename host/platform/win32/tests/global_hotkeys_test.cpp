/*
 * Tests global hotkeys against the real system: registering the default bindings, the messages for
 * a combination held by the same or another owner, and a key no keyboard key types. It also covers
 * registration called from a worker thread, and press and release reported for synthetic input.
 * Virtual-key and modifier mapping is checked last. The tests pump this thread's messages, because
 * the handlers and cross-thread calls run on it.
 */
#include "platform/win32/global_hotkeys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hotkey_text.hpp"
#include "message_pump.hpp"
#include "platform/win32/key_codes.hpp"

namespace quillet::win32 {
namespace {

using test_support::pump_until;

Hotkey parsed(const char* binding) {
    auto hotkey = parse_hotkey(binding);
    EXPECT_TRUE(hotkey.ok()) << binding;
    return hotkey.value();
}

void send_keys(std::initializer_list<std::pair<WORD, bool>> keys) {
    std::vector<INPUT> inputs;
    for (auto [vk, down] : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        // Each event carries the scan code mapped from its virtual key as well as the key itself.
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    // SendInput returns how many events it inserted; fewer than all ends the test.
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

TEST(Win32GlobalHotkeys, RegistersTheDefaultBindings) {
    Win32GlobalHotkeys hotkeys;
    for (const char* binding : {"Ctrl+Shift+D", "Ctrl+Shift+C", "Ctrl+Shift+X"}) {
        // An empty second argument and a handler that ignores its state: only the registration
        // result is checked.
        auto registered = hotkeys.register_hotkey(parsed(binding), {}, [](KeyState) {});
        EXPECT_TRUE(registered.ok()) << binding << ": " << registered.error();
    }
    EXPECT_TRUE(hotkeys.unregister_all().ok());
}

TEST(Win32GlobalHotkeys, RefusesACombinationThatIsTaken) {
    Win32GlobalHotkeys first;
    Win32GlobalHotkeys second;  // another window: Windows itself refuses it
    ASSERT_TRUE(first.register_hotkey(parsed("Ctrl+Shift+D"), {}, [](KeyState) {}).ok());

    struct Case {
        Win32GlobalHotkeys* owner;
        const char* binding;
        const char* message;
    };
    for (const Case& c : {Case{&first, "Ctrl+Shift+D", "The key combination is already registered"},
                          Case{&second, "Ctrl+Shift+D", "The key combination is taken by another program"}}) {
        auto refused = c.owner->register_hotkey(parsed(c.binding), {}, [](KeyState) {});
        ASSERT_FALSE(refused.ok()) << c.message;
        EXPECT_EQ(refused.error(), c.message);
    }

    // A key no key of the keyboard types cannot be claimed at all.
    Hotkey emoji{modifier::kCtrl, Key{Key::Kind::Character, U'\U0001F600'}};
    auto unknown = second.register_hotkey(emoji, {}, [](KeyState) {});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), "The key " + key_name(emoji.key) + " is not on this keyboard");

    // Once released, the other owner may take it.
    ASSERT_TRUE(first.unregister_all().ok());
    // The second owner's registration succeeds once the first has released the combination.
    EXPECT_TRUE(second.register_hotkey(parsed("Ctrl+Shift+D"), {}, [](KeyState) {}).ok());
}

// RegisterHotKey only takes a window of the calling thread: a call from a
// command's worker thread must be carried out on the event-loop thread.
TEST(Win32GlobalHotkeys, RegistersFromAWorkerThread) {
    Win32GlobalHotkeys hotkeys;
    struct Call {
        Win32GlobalHotkeys* hotkeys;
        Status result = Error{"not run"};
    } call{&hotkeys};
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](void* data) -> DWORD {
            auto* c = static_cast<Call*>(data);
            c->result = c->hotkeys->register_hotkey(parse_hotkey("Ctrl+Alt+F9").value(), {}, [](KeyState) {});
            return 0;
        },
        &call, 0, nullptr);
    ASSERT_TRUE(worker);
    // The worker's call waits for this thread to carry it out.
    ASSERT_TRUE(pump_until([&] { return WaitForSingleObject(worker, 0) == WAIT_OBJECT_0; }));
    CloseHandle(worker);
    // The result is read only after the worker has exited.
    EXPECT_TRUE(call.result.ok()) << call.result.error();
}

TEST(Win32GlobalHotkeys, ReportsPressAndReleaseOfAKeySentWithSendInput) {
    Win32GlobalHotkeys hotkeys;
    std::vector<KeyState> states;
    ASSERT_TRUE(hotkeys.register_hotkey(parsed("Ctrl+Shift+D"), {}, [&](KeyState s) { states.push_back(s); }).ok());

    // Ctrl, Shift and D go down in order; the handler runs only while messages are pumped.
    send_keys({{VK_CONTROL, true}, {VK_SHIFT, true}, {'D', true}});
    ASSERT_TRUE(pump_until([&] { return !states.empty(); })) << "no WM_HOTKEY for Ctrl+Shift+D";
    // Held: no repeats, no release.
    send_keys({{'D', true}, {'D', true}});
    // Pumps for 100 ms so that any repeat would have arrived by then.
    test_support::pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(states, std::vector<KeyState>{KeyState::Pressed});

    // D comes up first, then the modifiers; the release is reported as a second state.
    send_keys({{'D', false}, {VK_SHIFT, false}, {VK_CONTROL, false}});
    ASSERT_TRUE(pump_until([&] { return states.size() == 2; }));
    EXPECT_EQ(states, (std::vector<KeyState>{KeyState::Pressed, KeyState::Released}));

    // A key without the modifiers is not the hotkey.
    send_keys({{'D', true}, {'D', false}});
    test_support::pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(states.size(), 2u);
}

TEST(Win32KeyCodes, MapsKeysToVirtualKeys) {
    struct Case {
        const char* binding;
        unsigned vk;
    };
    // Letters and digits map to their own character codes as virtual keys, and named keys to their
    // VK_ constants.
    for (const Case& c : {Case{"Ctrl+D", 'D'}, Case{"Ctrl+7", '7'}, Case{"F1", VK_F1}, Case{"F24", VK_F24}, Case{"Alt+Space", VK_SPACE},
                          Case{"Ctrl+Up", VK_UP}, Case{"VolumeMute", VK_VOLUME_MUTE}}) {
        EXPECT_EQ(virtual_key_for(parsed(c.binding).key), c.vk) << c.binding;
    }
    // Each modifier maps to its MOD_ flag, so all four together give the combined mask.
    EXPECT_EQ(hotkey_modifiers(parsed("Ctrl+Alt+Shift+Super+K").modifiers), unsigned{MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_WIN});
    // Beyond one UTF-16 unit no key types it.
    EXPECT_EQ(virtual_key_for(Key{Key::Kind::Character, U'\U0001F600'}), 0u);
}

}  // namespace
}  // namespace quillet::win32
