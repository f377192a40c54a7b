#pragma once
// Live ink: the host traces the pen under the pointer in a window's own layer
// the moment the window system reports a move, and the view's ink, which
// arrives a few frames later, takes over from it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ink_trace_types.hpp"

namespace quillet {

struct LiveInkStyle {
    std::string color;   // a CSS colour text such as "#FF3B30"
    double width = 3;    // logical pixels
    double opacity = 1;  // above 0, at most 1: each trace is filled once at it
    TraceSmoothing smoothing;
};

// The view's drawn cursor, handed to the host so that it follows the pointer
// without waiting for the view's frames.
struct LiveCursor {
    std::vector<uint8_t> png;  // the picture, `scale` device pixels per logical pixel
    double hot_x = 0;          // the pointer's place in the picture, logical pixels
    double hot_y = 0;
    double scale = 1;
};

class LiveInk {
public:
    virtual ~LiveInk() = default;
    // Called on the event loop when the view arms (a style) or disarms (none)
    // tracing: while armed, each left-button drag without modifier keys in
    // the window is traced in that style until its release. Unknown labels
    // and colours that cannot be read disarm.
    virtual void set_style(std::string_view label, const std::optional<LiveInkStyle>& style) = 0;
    // Called on the event loop once the view has committed its own ink for
    // the drags that have ended: their traces go with the window's next frame
    // of the view (at the latest shortly after); a drag in progress keeps its
    // trace.
    virtual void clear_finished(std::string_view label) = 0;
    // Called on the event loop when the view hands its drawn cursor to the
    // host (a picture) or takes it back (none): while set, the window shows it
    // at the pointer from the moment the window is shown and moves it with
    // every pointer move; a picture that cannot be read takes it back.
    virtual void set_cursor(std::string_view label, const std::optional<LiveCursor>& cursor) = 0;
};

}  // namespace quillet
