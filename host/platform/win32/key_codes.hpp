#pragma once
#include "common/hotkey.hpp"

namespace quillet::win32 {

// The virtual-key code of a hotkey's key on the current keyboard layout
// (letters and digits by their own code, other characters by the key that
// types them); 0 when no key gives it.
unsigned virtual_key_for(const Key& key);
// The MOD_* bits of the hotkey's modifiers.
unsigned hotkey_modifiers(uint8_t modifiers);

}  // namespace quillet::win32
