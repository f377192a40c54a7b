/*
 * Maps the app's key descriptions to X keysyms. Characters follow the Latin-1 and Unicode keysym
 * rules, function keys are offsets from F1, and named keys go through a fixed switch. keycode_of
 * in the hotkey code turns the result into a key code and treats NoSymbol as a key that cannot be
 * grabbed.
 */
#include "key_symbols.hpp"

#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace quillet::x11 {

namespace {

// Volume, media, browser and mail keys use the XF86 keysyms, since the core keysym set has none
// for them. Any value not listed returns NoSymbol.
KeySym named_keysym(NamedKey key) {
    switch (key) {
        case NamedKey::Space: return XK_space;
        case NamedKey::Up: return XK_Up;
        case NamedKey::Down: return XK_Down;
        case NamedKey::Left: return XK_Left;
        case NamedKey::Right: return XK_Right;
        case NamedKey::VolumeUp: return XF86XK_AudioRaiseVolume;
        case NamedKey::VolumeDown: return XF86XK_AudioLowerVolume;
        case NamedKey::VolumeMute: return XF86XK_AudioMute;
        case NamedKey::Enter: return XK_Return;
        case NamedKey::Tab: return XK_Tab;
        case NamedKey::Backspace: return XK_BackSpace;
        case NamedKey::Delete: return XK_Delete;
        case NamedKey::Escape: return XK_Escape;
        case NamedKey::Insert: return XK_Insert;
        case NamedKey::Home: return XK_Home;
        case NamedKey::End: return XK_End;
        // Page Up and Page Down are the keysyms named Prior and Next.
        case NamedKey::PageUp: return XK_Prior;
        case NamedKey::PageDown: return XK_Next;
        case NamedKey::PrintScreen: return XK_Print;
        case NamedKey::Pause: return XK_Pause;
        case NamedKey::ScrollLock: return XK_Scroll_Lock;
        case NamedKey::NumLock: return XK_Num_Lock;
        case NamedKey::CapsLock: return XK_Caps_Lock;
        case NamedKey::ContextMenu: return XK_Menu;
        case NamedKey::Help: return XK_Help;
        case NamedKey::Clear: return XK_Clear;
        case NamedKey::MediaPlayPause: return XF86XK_AudioPlay;
        case NamedKey::MediaStop: return XF86XK_AudioStop;
        case NamedKey::MediaTrackNext: return XF86XK_AudioNext;
        case NamedKey::MediaTrackPrevious: return XF86XK_AudioPrev;
        case NamedKey::BrowserBack: return XF86XK_Back;
        case NamedKey::BrowserForward: return XF86XK_Forward;
        case NamedKey::BrowserRefresh: return XF86XK_Refresh;
        case NamedKey::BrowserHome: return XF86XK_HomePage;
        case NamedKey::BrowserSearch: return XF86XK_Search;
        case NamedKey::BrowserFavorites: return XF86XK_Favorites;
        case NamedKey::BrowserStop: return XF86XK_Stop;
        case NamedKey::LaunchMail: return XF86XK_Mail;
    }
    return NoSymbol;
}

}  // namespace

unsigned long keysym_for(const Key& key) {
    switch (key.kind) {
        case Key::Kind::Character: {
            char32_t c = key.character;
            // Letters are looked up by their lowercase keysym, which is the first column of a
            // letter key; e.g. 'Q' (0x51) becomes 'q' (0x71). Shift is matched as a modifier of
            // the hotkey.
            if (c >= 'A' && c <= 'Z') c += 'a' - 'A';  // the unshifted symbol of a letter key
            // Latin-1 characters are their own keysyms; the rest of Unicode is offset.
            if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return c;
            // For example, U+0416 becomes 0x01000416. Control characters below 0x20 and from 0x7F
            // to 0x9F also take this path.
            return 0x01000000 | c;
        }
        // The F keysyms are consecutive, so function 1 gives XK_F1 and function 12 gives XK_F12.
        // function must be at least 1.
        case Key::Kind::Function: return XK_F1 + static_cast<KeySym>(key.function - 1);
        case Key::Kind::Named: return named_keysym(key.named);
    }
    // Reached only for a kind the switch does not list.
    return NoSymbol;
}

}  // namespace quillet::x11
