#pragma once
#include "platform/screen_capture.hpp"
#include "platform/screens.hpp"

namespace quillet::dbus {

// Reads the screen through the desktop portal's Screenshot interface, where a
// Wayland compositor keeps the screen from X11 clients: the portal saves a
// picture of the whole desktop to a file, and the rectangle is cut out of it.
// Each capture waits for the portal's answer (the desktop may ask the user the
// first time), 30 s at most.
class PortalScreenCapture : public ScreenCapture {
public:
    // The monitors tell which part of the desktop picture a rectangle is.
    explicit PortalScreenCapture(Screens& screens) : screens_(screens) {}
    Result<RasterImage> capture(const PhysicalRect& rect) override;
    // The picture goes through the clipboard service.
    std::optional<Status> copy_to_clipboard(const PhysicalRect&) override { return std::nullopt; }

private:
    Result<RasterImage> cropped_picture(const PhysicalRect& rect);

    Screens& screens_;
};

}  // namespace quillet::dbus
