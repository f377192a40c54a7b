#pragma once
// Keeping the mouse cursor inside one rectangle of the desktop.

#include "common/geometry.hpp"
#include "common/result.hpp"

namespace quillet {

class CursorClip {
public:
    virtual ~CursorClip() = default;
    // Called on the event-loop thread: from now on the cursor cannot leave rect,
    // whatever moves it; replaces an earlier confinement. Fails with the system's reason.
    virtual Status confine(const PhysicalRect& rect) = 0;
    // Called on the event-loop thread: the cursor moves freely again; harmless when not confined.
    virtual void release() = 0;
};

}  // namespace quillet
