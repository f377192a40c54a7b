#pragma once
// Wet ink: the host traces the pen under the pointer in a window's own layer
// the moment the window system reports a move, and the view's ink, which
// arrives a few frames later, takes over from it.

#include <optional>
#include <string>
#include <string_view>

#include "core/ink_trace.hpp"

namespace quillet {

struct LiveInkStyle {
    std::string color;  // a CSS colour text such as "#FF3B30"
    double width = 3;   // logical pixels
    TraceSmoothing smoothing;
};

class LiveInk {
public:
    virtual ~LiveInk() = default;
    // Called on the event loop when the view arms (a style) or disarms (none)
    // tracing: while armed, each left-button drag without modifier keys in
    // the window is traced in that style until its release. Unknown labels
    // and colours that cannot be read disarm.
    virtual void set_style(std::string_view label, const std::optional<LiveInkStyle>& style) = 0;
    // Called on the event loop once the view shows its own ink for the drags
    // that have ended: their traces go with the window's next frame of the
    // view (at the latest shortly after); a drag in progress keeps its trace.
    virtual void clear_finished(std::string_view label) = 0;
};

}  // namespace quillet
