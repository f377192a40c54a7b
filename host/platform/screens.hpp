#pragma once
// Monitors and the mouse cursor, in physical desktop pixels.

#include <optional>
#include <vector>

#include "common/geometry.hpp"

namespace quillet {

class Screens {
public:
    virtual ~Screens() = default;
    // Called from any thread; the cursor's desktop position, or nothing when it cannot be read.
    virtual std::optional<PhysicalPoint> cursor_position() = 0;
    // Called from any thread; every active monitor with its whole rectangle, empty when none can be read.
    virtual std::vector<Monitor> monitors() = 0;
};

}  // namespace quillet
