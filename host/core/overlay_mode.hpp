#pragma once
#include <string_view>

namespace quillet {

// hidden: nothing shown; drawing: the overlay takes the mouse; penetration:
// annotations stay visible while the mouse reaches the applications beneath.
enum class OverlayMode { Hidden, Drawing, Penetration };

// "hidden", "drawing" or "penetration", as on the wire.
constexpr std::string_view overlay_mode_name(OverlayMode mode) {
    switch (mode) {
        case OverlayMode::Hidden: return "hidden";
        case OverlayMode::Drawing: return "drawing";
        case OverlayMode::Penetration: return "penetration";
    }
    return "hidden";
}

}  // namespace quillet
