#pragma once
// Hotkey bindings: the text form the settings view records ("Ctrl+Shift+D",
// "Alt+Space", "F9", "Ctrl+Shift+!") and the parsed key combination.

#include <cstdint>
#include <string>
#include <string_view>

#include "result.hpp"

namespace quillet {

namespace modifier {
inline constexpr uint8_t kCtrl = 1;
inline constexpr uint8_t kAlt = 2;
inline constexpr uint8_t kShift = 4;
inline constexpr uint8_t kSuper = 8;
}  // namespace modifier

// Keys with a name rather than a character.
enum class NamedKey {
    Space, Up, Down, Left, Right, VolumeUp, VolumeDown, VolumeMute,
    Enter, Tab, Backspace, Delete, Escape, Insert, Home, End, PageUp, PageDown,
    PrintScreen, Pause, ScrollLock, NumLock, CapsLock, ContextMenu, Help, Clear,
    MediaPlayPause, MediaStop, MediaTrackNext, MediaTrackPrevious,
    BrowserBack, BrowserForward, BrowserRefresh, BrowserHome, BrowserSearch, BrowserFavorites, BrowserStop,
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

// Modifier names (Ctrl, Alt, Shift, Super and their usual aliases) and key
// names are matched without regard to case; the key is the last part, a "+"
// key is written "Ctrl++". Fails with a message naming what is wrong; the
// empty string fails with "Empty shortcut".
Result<Hotkey> parse_hotkey(std::string_view binding);

// The canonical name of a key ("D", "F5", "Space", "!").
std::string key_name(const Key& key);

}  // namespace quillet
