/*
 * Keeps the monitor rectangle the cursor should stay on and drives CursorClip with it under one
 * mutex, so set, apply and the releases never interleave. release keeps the rectangle for a later
 * apply; release_and_clear drops it.
 */
#include "cursor_confinement.hpp"

#include <spdlog/spdlog.h>

namespace quillet {

void CursorConfinement::set(const PhysicalRect& monitor) {
    std::lock_guard lock(mutex_);
    rect_ = monitor;
}

std::optional<PhysicalRect> CursorConfinement::record() const {
    std::lock_guard lock(mutex_);
    return rect_;
}

void CursorConfinement::apply() {
    std::lock_guard lock(mutex_);
    if (!rect_) return;
    auto r = *rect_;
    auto confined = clip_.confine(r);
    if (confined) {
        // Success forgets the last reason, so the next refusal warns again even if it gives the
        // same reason.
        last_refusal_.reset();
        return;
    }
    // A system that cannot confine at all (XWayland) refuses every time for the same reason: said once.
    if (confined.error() != last_refusal_) spdlog::warn("ClipCursor failed for monitor {},{}, {}x{}", r.x, r.y, r.width, r.height);
    spdlog::debug("Cursor confinement refused: {}", confined.error());
    last_refusal_ = confined.error();
}

void CursorConfinement::release() {
    std::lock_guard lock(mutex_);
    clip_.release();
}

void CursorConfinement::release_and_clear() {
    std::lock_guard lock(mutex_);
    clip_.release();
    rect_.reset();
}

}  // namespace quillet
