/*
 * Hotkeys are registered and removed on the message window's thread through run_sync, so entries_
 * is only ever touched there. A WM_HOTKEY press marks its entry down, starts a timer under the
 * entry's id and calls the handler with Pressed. Each timer tick reads the key and, once it is up,
 * stops the timer and calls the handler with Released. Ids come from a counter that only grows, so
 * an id is never given to two entries.
 */
#include "global_hotkeys.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/hotkey_text.hpp"
#include "key_codes.hpp"

namespace quillet::win32 {

namespace {

// How often a held hotkey's key is looked at until it is released.
constexpr UINT kReleasePollMs = 15;

}  // namespace

Win32GlobalHotkeys::Win32GlobalHotkeys()
    : window_([this](UINT message, WPARAM wparam, LPARAM lparam) { return on_message(message, wparam, lparam); }) {}

Win32GlobalHotkeys::~Win32GlobalHotkeys() { discard(unregister_all(), "the keys are released as the process ends"); }

Status Win32GlobalHotkeys::unregister_all() {
    // The error is the answer when run_sync reports that the lambda did not run.
    Status result = Error{"The hotkey window could not be created"};
    if (!window_.run_sync([&] { result = unregister_here(); })) return result;
    return result;
}

Status Win32GlobalHotkeys::register_hotkey(const Hotkey& hotkey, const HotkeyPurpose&, std::function<void(KeyState)> handler) {
    Status result = Error{"The hotkey window could not be created"};
    if (!window_.run_sync([&] { result = register_here(hotkey, std::move(handler)); })) return result;
    return result;
}

Status Win32GlobalHotkeys::unregister_here() {
    DWORD failure = 0;
    for (const auto& entry : entries_) {
        // Also stops the release poll of a key still held, so no Released arrives after removal.
        KillTimer(window_.handle(), entry.id);
        // Goes on past failures: every entry is dropped and only the first error code is reported.
        if (!UnregisterHotKey(window_.handle(), entry.id) && !failure) failure = GetLastError();
    }
    entries_.clear();
    if (failure) return Error{fmt::format("UnregisterHotKey failed (error {})", failure)};
    return ok_status();
}

Status Win32GlobalHotkeys::register_here(const Hotkey& hotkey, std::function<void(KeyState)> handler) {
    unsigned vk = virtual_key_for(hotkey.key);
    if (!vk) return Error{fmt::format("The key {} is not on this keyboard", key_name(hotkey.key))};
    unsigned modifiers = hotkey_modifiers(hotkey.modifiers);
    // A key and modifiers already held here are refused before Windows is asked; MOD_NOREPEAT is
    // added only in the call and is never stored.
    bool taken_here =
        std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.virtual_key == vk && e.modifiers == modifiers; });
    if (taken_here) return Error{"The key combination is already registered"};

    // The id is used up even when registration fails; it is also the entry's timer id.
    int id = next_id_++;
    if (!RegisterHotKey(window_.handle(), id, modifiers | MOD_NOREPEAT, vk)) {
        DWORD error = GetLastError();
        if (error == ERROR_HOTKEY_ALREADY_REGISTERED) return Error{"The key combination is taken by another program"};
        return Error{fmt::format("RegisterHotKey failed (error {})", error)};
    }
    entries_.push_back({id, vk, modifiers, std::move(handler)});
    return ok_status();
}

Win32GlobalHotkeys::Entry* Win32GlobalHotkeys::find(int id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

std::optional<LRESULT> Win32GlobalHotkeys::on_message(UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_HOTKEY) {
        Entry* entry = find(static_cast<int>(wparam));
        // A second press while the entry is still down is ignored, so each Pressed is followed by
        // one Released.
        if (!entry || entry->down) return 0;
        entry->down = true;
        SetTimer(window_.handle(), entry->id, kReleasePollMs, nullptr);
        auto handler = entry->handler;  // the handler may register anew, which moves the entries
        handler(KeyState::Pressed);
        return 0;
    }
    if (message == WM_TIMER) {
        Entry* entry = find(static_cast<int>(wparam));
        if (!entry) {
            // A tick whose entry was removed meanwhile only stops its timer.
            KillTimer(window_.handle(), wparam);
            return 0;
        }
        // Matched by key alone: the modifiers may already be up.
        if (GetAsyncKeyState(static_cast<int>(entry->virtual_key)) & 0x8000) return 0;
        KillTimer(window_.handle(), entry->id);
        // down is cleared before the handler runs, so a press that arrives after this is reported
        // again.
        entry->down = false;
        auto handler = entry->handler;
        handler(KeyState::Released);
        return 0;
    }
    // Any other message is left unhandled here.
    return std::nullopt;
}

}  // namespace quillet::win32
