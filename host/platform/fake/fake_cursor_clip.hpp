#pragma once
// Test double for CursorClip: the rectangle the cursor is kept in, or nothing.

#include <optional>
#include <string>

#include <fmt/format.h>

#include "platform/cursor_clip.hpp"
#include "trace.hpp"

namespace quillet {

class FakeCursorClip : public CursorClip {
public:
    explicit FakeCursorClip(Trace& trace) : trace_(trace) {}

    std::optional<PhysicalRect> confined;
    std::optional<std::string> refuse;  // confine fails with this text

    Status confine(const PhysicalRect& r) override {
        // Edges as left, top, right, bottom.
        trace_.add(fmt::format("confine {},{},{},{}", r.x, r.y, right_edge(r), bottom_edge(r)));
        if (refuse) return Error{*refuse};
        confined = r;
        return ok_status();
    }
    void release() override {
        trace_.add("release cursor");
        confined.reset();
    }

private:
    Trace& trace_;
};

}  // namespace quillet
