#pragma once
// A hotkey as a key combination: modifier bits and one key. Its text form
// ("Ctrl+Shift+D") is read and written by core/hotkey_text.hpp.

#include <cstdint>

namespace quillet {

namespace modifier {
inline constexpr uint8_t kCtrl = 1;
inline constexpr uint8_t kAlt = 2;
inline constexpr uint8_t kShift = 4;
inline constexpr uint8_t kSuper = 8;
}  // namespace modifier

// Keys with a name rather than a character.
enum class NamedKey {
    Space,
    Up,
    Down,
    Left,
    Right,
    VolumeUp,
    VolumeDown,
    VolumeMute,
    Enter,
    Tab,
    Backspace,
    Delete,
    Escape,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    PrintScreen,
    Pause,
    ScrollLock,
    NumLock,
    CapsLock,
    ContextMenu,
    Help,
    Clear,
    MediaPlayPause,
    MediaStop,
    MediaTrackNext,
    MediaTrackPrevious,
    BrowserBack,
    BrowserForward,
    BrowserRefresh,
    BrowserHome,
    BrowserSearch,
    BrowserFavorites,
    BrowserStop,
    LaunchMail,
};

struct Key {
    enum class Kind { Character, Function, Named };
    Kind kind = Kind::Character;
    char32_t character = 0;  // Character: the key's character; ASCII letters upper-case
    int function = 0;        // Function: 1 to 24
    NamedKey named = NamedKey::Space;
    bool operator==(const Key&) const = default;
};

struct Hotkey {
    uint8_t modifiers = 0;  // modifier:: bits
    Key key;
    bool operator==(const Hotkey&) const = default;
};

}  // namespace quillet
