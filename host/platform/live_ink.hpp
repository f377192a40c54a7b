#pragma once
// Live ink: the host traces the pen under the pointer in a window's own layer
// the moment the window system reports a move, and the view's ink, which
// arrives a few frames later, takes over from it.

#include <array>
#include <cstdint>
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

// A colour of a live shape, straight (not premultiplied) alpha.
struct ShapeColor {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const ShapeColor&) const = default;
};

// One primitive of a live picture, in the window's logical pixels: a polygon
// or polyline through `points` (x0, y0, x1, y1, ...), or an ellipse.
struct LiveShape {
    std::vector<double> points;
    bool closed = false;                           // a polygon, else a polyline
    std::optional<std::array<double, 4>> ellipse;  // cx, cy, rx, ry: the shape is this ellipse, `points` is empty
    std::optional<ShapeColor> fill;                // filled by the non-zero rule
    std::optional<ShapeColor> stroke;              // stroked with round caps and joins
    double width = 1;                              // of the stroke
    double alpha = 1;                              // the whole shape, fill and stroke together, painted once at it
};

// The laser's head: the picture ends at (x, y); the host joins it to its own pointer.
struct LiveShapeHead {
    double x = 0, y = 0, radius = 1;
    ShapeColor color;
};

// A live picture, what follows it, and the head joined to the pointer.
struct LiveShapes {
    std::vector<LiveShape> shapes;
    std::vector<std::vector<LiveShape>> frames;  // frames[i] replaces it (i + 1) * frame_ms after the call
    int frame_ms = 16;
    std::optional<LiveShapeHead> head;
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
    // Called on the event loop when the view shows a live picture of its own
    // (a shape being drawn, the laser): the window paints it above the view
    // at once, replacing the picture it showed and dropping its schedule, and
    // then steps through `frames`; while the left button is held it joins the
    // head, if any, to the pointer at each move.
    virtual void set_shapes(std::string_view label, LiveShapes shapes) = 0;
    // Called on the event loop once the view has committed what its live
    // picture showed: the picture and its schedule go with the window's next
    // frame of the view (at the latest shortly after).
    virtual void clear_shapes(std::string_view label) = 0;
};

}  // namespace quillet
