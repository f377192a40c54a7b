#pragma once
// Hotkey bindings in the text form the settings view records ("Ctrl+Shift+D",
// "Alt+Space", "F9", "Ctrl+Shift+!"), read into and written from key combinations.

#include <string>
#include <string_view>

#include "common/hotkey.hpp"
#include "common/result.hpp"

namespace quillet {

// Modifier names (Ctrl, Alt, Shift, Super and their usual aliases) and key
// names are matched without regard to case; the key is the last part, a "+"
// key is written "Ctrl++". Fails with a message naming what is wrong; the
// empty string fails with "Empty shortcut".
Result<Hotkey> parse_hotkey(std::string_view binding);

// The canonical name of a key ("D", "F5", "Space", "!").
std::string key_name(const Key& key);

}  // namespace quillet
