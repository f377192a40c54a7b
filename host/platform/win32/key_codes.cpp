/*
 * Turns a hotkey's key and modifier flags into Win32 virtual-key codes and MOD_* bits.
 * virtual_key_for takes a separate path for characters, function keys and named keys, and gives 0
 * for any key that has no code; hotkey_modifiers maps the modifier flags bit by bit.
 */
#include "key_codes.hpp"

#include <windows.h>

namespace quillet::win32 {

namespace {

// Each NamedKey has a fixed code on every layout. A value outside the listed enumerators falls out
// of the switch and gives 0.
unsigned named_virtual_key(NamedKey key) {
    switch (key) {
        case NamedKey::Space: return VK_SPACE;
        case NamedKey::Up: return VK_UP;
        case NamedKey::Down: return VK_DOWN;
        case NamedKey::Left: return VK_LEFT;
        case NamedKey::Right: return VK_RIGHT;
        case NamedKey::VolumeUp: return VK_VOLUME_UP;
        case NamedKey::VolumeDown: return VK_VOLUME_DOWN;
        case NamedKey::VolumeMute: return VK_VOLUME_MUTE;
        case NamedKey::Enter: return VK_RETURN;
        case NamedKey::Tab: return VK_TAB;
        case NamedKey::Backspace: return VK_BACK;
        case NamedKey::Delete: return VK_DELETE;
        case NamedKey::Escape: return VK_ESCAPE;
        case NamedKey::Insert: return VK_INSERT;
        case NamedKey::Home: return VK_HOME;
        case NamedKey::End: return VK_END;
        case NamedKey::PageUp: return VK_PRIOR;
        case NamedKey::PageDown: return VK_NEXT;
        case NamedKey::PrintScreen: return VK_SNAPSHOT;
        case NamedKey::Pause: return VK_PAUSE;
        case NamedKey::ScrollLock: return VK_SCROLL;
        case NamedKey::NumLock: return VK_NUMLOCK;
        case NamedKey::CapsLock: return VK_CAPITAL;
        case NamedKey::ContextMenu: return VK_APPS;
        case NamedKey::Help: return VK_HELP;
        case NamedKey::Clear: return VK_CLEAR;
        case NamedKey::MediaPlayPause: return VK_MEDIA_PLAY_PAUSE;
        case NamedKey::MediaStop: return VK_MEDIA_STOP;
        case NamedKey::MediaTrackNext: return VK_MEDIA_NEXT_TRACK;
        case NamedKey::MediaTrackPrevious: return VK_MEDIA_PREV_TRACK;
        case NamedKey::BrowserBack: return VK_BROWSER_BACK;
        case NamedKey::BrowserForward: return VK_BROWSER_FORWARD;
        case NamedKey::BrowserRefresh: return VK_BROWSER_REFRESH;
        case NamedKey::BrowserHome: return VK_BROWSER_HOME;
        case NamedKey::BrowserSearch: return VK_BROWSER_SEARCH;
        case NamedKey::BrowserFavorites: return VK_BROWSER_FAVORITES;
        case NamedKey::BrowserStop: return VK_BROWSER_STOP;
        case NamedKey::LaunchMail: return VK_LAUNCH_MAIL;
    }
    return 0;
}

}  // namespace

unsigned virtual_key_for(const Key& key) {
    switch (key.kind) {
        case Key::Kind::Character: {
            char32_t c = key.character;
            // Letters and digits are their own virtual-key codes on every layout.
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<unsigned>(c);
            // A lower-case letter shares the key of its capital: 'q' (0x71) becomes 0x51, the code
            // of Q.
            if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 'A');
            if (c > 0xFFFF) return 0;  // VkKeyScanW takes one UTF-16 unit
            // Other characters are looked up on the current keyboard layout. VkKeyScanW answers -1
            // when no key types the character.
            SHORT scan = VkKeyScanW(static_cast<WCHAR>(c));
            if (scan == -1) return 0;
            // The low byte is the key. The high byte, the shift state needed to type the
            // character, is dropped.
            return LOBYTE(scan);
        }
        case Key::Kind::Function:
            // Only F1 to F24 exist: function 5 gives VK_F1 + 4, which is VK_F5, while 0 or 25 give
            // 0.
            if (key.function < 1 || key.function > 24) return 0;
            return VK_F1 + static_cast<unsigned>(key.function - 1);
        case Key::Kind::Named: return named_virtual_key(key.named);
    }
    return 0;
}

// Each known flag adds its own MOD_* bit, and other bits are ignored. For example, Ctrl with Shift
// gives MOD_CONTROL | MOD_SHIFT, and no flags give 0.
unsigned hotkey_modifiers(uint8_t modifiers) {
    unsigned out = 0;
    if (modifiers & modifier::kCtrl) out |= MOD_CONTROL;
    if (modifiers & modifier::kAlt) out |= MOD_ALT;
    if (modifiers & modifier::kShift) out |= MOD_SHIFT;
    if (modifiers & modifier::kSuper) out |= MOD_WIN;
    return out;
}

}  // namespace quillet::win32
