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
        if (style)
            trace_.add(fmt::format("live ink {} {} {} {} {} {} {} {}", label, style->color, style->width, style->opacity,
                                   style->smoothing.input_streamline, style->smoothing.stroke_streamline, style->smoothing.min_dist_sq,
                                   style->smoothing.outline_spacing));
        else
            trace_.add(fmt::format("live ink {} off", label));
    }
    void clear_finished(std::string_view label) override { trace_.add(fmt::format("live ink {} clear", label)); }
    void set_cursor(std::string_view label, const std::optional<LiveCursor>& cursor) override {
        if (cursor)
            trace_.add(fmt::format("live cursor {} {} bytes at {},{} x{}", label, cursor->png.size(), cursor->hot_x, cursor->hot_y,
                                   cursor->scale));
        else
            trace_.add(fmt::format("live cursor {} off", label));
    }

private:
    Trace& trace_;
};

}  // namespace quillet
