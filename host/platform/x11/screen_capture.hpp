#pragma once
#include <memory>

#include "platform/screen_capture.hpp"
#include "x_display.hpp"

namespace quillet::x11 {

// Reads the root window's pixels (what the compositor shows, every window included).
class X11ScreenCapture : public ScreenCapture {
public:
    explicit X11ScreenCapture(std::shared_ptr<XDisplay> display) : display_(std::move(display)) {}
    Result<RasterImage> capture(const PhysicalRect& rect) override;
    // X11 has no screen-image clipboard format of its own: the image goes through the clipboard service.
    std::optional<Status> copy_to_clipboard(const PhysicalRect&) override { return std::nullopt; }

private:
    std::shared_ptr<XDisplay> display_;
};

}  // namespace quillet::x11
