#pragma once
// The desktop's dark/light setting, as the platform can read it: the desktop
// portal's colour-scheme setting where a portal answers, and the colours of
// the toolkit's palette.

#include <cstdint>
#include <functional>
#include <optional>

namespace quillet {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// The palette colours that tell a dark theme from a light one.
struct PaletteColours {
    Rgb window;       // background of windows
    Rgb window_text;  // text on that background
};

struct SystemThemeReadings {
    // The portal's colour-scheme value (0 no preference, 1 dark, 2 light); none while no portal has answered.
    std::optional<uint32_t> portal;
    PaletteColours palette;
    // The panel's (taskbar's) own setting in the same values, where the system keeps one apart
    // from the apps' setting; none where the panel follows the apps' setting.
    std::optional<uint32_t> panel;
};

class SystemThemeSource {
public:
    virtual ~SystemThemeSource() = default;
    // Called on the event-loop thread: the current readings (no portal value until its first answer).
    virtual SystemThemeReadings read() = 0;
    // Called once at start-up on the event-loop thread: asks the portal for its setting and follows it
    // and the palette. The handler runs on the event-loop thread, first once the portal has answered
    // or is known not to (no session bus, no portal, an error), then after each change of a reading.
    virtual void watch(std::function<void()> handler) = 0;
};

}  // namespace quillet
