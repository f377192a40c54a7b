#pragma once
// Whether a compositing manager runs, that is whether translucent windows are
// blended with what lies beneath them (without one they show black where
// they are transparent).

#include <functional>

namespace quillet {

class CompositorWatch {
public:
    virtual ~CompositorWatch() = default;
    // Called on the event-loop thread: whether a compositing manager runs on the desktop now.
    virtual bool running() = 0;
    // Called once at start-up on the event-loop thread: from then on the handler runs on the
    // event-loop thread with the new state whenever a compositing manager starts or stops; two
    // calls in a row never carry the same state, and the first differs from running() at this call.
    virtual void watch(std::function<void(bool running)> handler) = 0;
};

}  // namespace quillet
