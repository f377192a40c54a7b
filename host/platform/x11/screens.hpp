#pragma once
#include <memory>

#include "platform/screens.hpp"
#include "x_display.hpp"

namespace quillet::x11 {

// Monitors from XRandR (the root window when RandR has none) and the cursor from the core protocol.
class X11Screens : public Screens {
public:
    explicit X11Screens(std::shared_ptr<XDisplay> display) : display_(std::move(display)) {}
    std::optional<PhysicalPoint> cursor_position() override;
    std::vector<Monitor> monitors() override;

private:
    std::shared_ptr<XDisplay> display_;
};

}  // namespace quillet::x11
