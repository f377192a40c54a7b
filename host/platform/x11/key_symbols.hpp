#pragma once
#include "common/hotkey.hpp"

namespace quillet::x11 {

// The X keysym of a hotkey's key (characters by their Latin-1 or Unicode keysym).
// NoSymbol (0) when there is none.
unsigned long keysym_for(const Key& key);

}  // namespace quillet::x11
