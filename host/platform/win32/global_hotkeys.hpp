#pragma once
#include <vector>

#include "message_window.hpp"
#include "platform/global_hotkeys.hpp"

namespace quillet::win32 {

// Hotkeys from RegisterHotKey on a message-only window of the event-loop
// thread, which receives WM_HOTKEY there. Windows reports only the press
// (MOD_NOREPEAT drops the repeats of a held key); the release is seen by
// polling the key's state on a short timer from the press until it is up.
// Create on the event-loop thread.
class Win32GlobalHotkeys : public GlobalHotkeys {
public:
    Win32GlobalHotkeys();
    ~Win32GlobalHotkeys() override;

    Status unregister_all() override;
    Status register_hotkey(const Hotkey& hotkey, const HotkeyPurpose& purpose, std::function<void(KeyState)> handler) override;
    // RegisterHotKey sees every key; the route never changes.
    HotkeyRoute route() const override { return {}; }
    void on_route_changed(std::function<void()>) override {}

private:
    struct Entry {
        int id;
        unsigned virtual_key;
        unsigned modifiers;  // MOD_* bits
        std::function<void(KeyState)> handler;
        bool down = false;
    };

    // On the window's thread.
    std::optional<LRESULT> on_message(UINT message, WPARAM wparam, LPARAM lparam);
    Status unregister_here();
    Status register_here(const Hotkey& hotkey, std::function<void(KeyState)> handler);
    Entry* find(int id);

    MessageWindow window_;
    std::vector<Entry> entries_;  // touched on the window's thread only
    int next_id_ = 1;
};

}  // namespace quillet::win32
