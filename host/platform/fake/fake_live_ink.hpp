/*
 * Turns each live-ink call into one text line in the shared Trace, so tests compare the trace
 * rather than anything drawn. Every line starts with the kind of call and the window label. An
 * absent style or cursor is written as "off". Nothing is kept between calls, so the trace is the
 * only record.
 */
#pragma once
// Test double for live ink: records every call in the trace.

#include <fmt/format.h>

#include "platform/live_ink.hpp"
#include "trace.hpp"

namespace quillet {

class FakeLiveInk : public LiveInk {
public:
    explicit FakeLiveInk(Trace& trace) : trace_(trace) {}

    void set_style(std::string_view label, const std::optional<LiveInkStyle>& style) override {
        // The style values are written in a fixed order (colour, width, opacity, then the four
        // smoothing values) that trace expectations match by position.
        if (style)
            trace_.add(fmt::format("live ink {} {} {} {} {} {} {} {}", label, style->color, style->width, style->opacity,
                                   style->smoothing.input_streamline, style->smoothing.stroke_streamline, style->smoothing.min_dist_sq,
                                   style->smoothing.outline_spacing));
        else
            trace_.add(fmt::format("live ink {} off", label));
    }
    void clear_finished(std::string_view label) override { trace_.add(fmt::format("live ink {} clear", label)); }
    void set_cursor(std::string_view label, const std::optional<LiveCursor>& cursor) override {
        // Only the PNG's byte count is written, not its content, with the hot spot and scale after
        // it.
        if (cursor)
            trace_.add(fmt::format("live cursor {} {} bytes at {},{} x{}", label, cursor->png.size(), cursor->hot_x, cursor->hot_y,
                                   cursor->scale));
        else
            trace_.add(fmt::format("live cursor {} off", label));
    }

    // One line per call: each list's shapes, frame by frame, as counts of numbers or "e" for an ellipse, with the head.
    void set_shapes(std::string_view label, LiveShapes shapes) override {
        auto list = [](const std::vector<LiveShape>& l) {
            std::string text = "[";
            // A space is added only once the text is longer than "[", so shapes with 3 and 5
            // points and an ellipse give "[3 5 e]" and an empty list gives "[]".
            for (const auto& s : l) text += (text.size() > 1 ? " " : "") + (s.ellipse ? std::string("e") : std::to_string(s.points.size()));
            return text + "]";
        };
        std::string text = fmt::format("live shapes {} {}", label, list(shapes.shapes));
        for (const auto& f : shapes.frames) text += " " + list(f);
        // The frame interval is written only when there is at least one frame.
        if (!shapes.frames.empty()) text += fmt::format(" every {} ms", shapes.frame_ms);
        if (shapes.head) text += fmt::format(" head {},{} r{}", shapes.head->x, shapes.head->y, shapes.head->radius);
        trace_.add(text);
    }
    void clear_shapes(std::string_view label) override { trace_.add(fmt::format("live shapes {} clear", label)); }

private:
    Trace& trace_;
};

}  // namespace quillet
