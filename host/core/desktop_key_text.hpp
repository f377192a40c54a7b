#pragma once
// Hotkeys in the text forms Linux desktops take: the trigger syntax of the
// desktop portal's global shortcuts ("CTRL+SHIFT+d": the modifiers CTRL, ALT,
// SHIFT and LOGO, then the key's XKB symbol name) and the accelerator syntax
// of GNOME's keyboard settings ("<Control><Shift>d").

#include <string>

#include "common/hotkey.hpp"

namespace quillet {

// The XKB symbol name of the key ("d", "F5", "space", "exclam", "XF86AudioMute");
// a letter is named by its lower-case symbol, the one its key types unshifted.
std::string xkb_key_name(const Key& key);

std::string portal_trigger(const Hotkey& hotkey);
std::string gnome_accelerator(const Hotkey& hotkey);

}  // namespace quillet
