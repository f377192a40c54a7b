/*
 * QtLiveInk keeps no state of its own beyond the WindowRegistry reference, which must outlive it,
 * and resolves the label anew on each call.
 */
#pragma once
// Live ink in the app's web windows, by label.

#include "platform/live_ink.hpp"
#include "windows.hpp"

namespace quillet {

class QtLiveInk : public LiveInk {
public:
    explicit QtLiveInk(WindowRegistry& windows) : windows_(windows) {}

    void set_style(std::string_view label, const std::optional<LiveInkStyle>& style) override;
    void clear_finished(std::string_view label) override;
    void set_cursor(std::string_view label, const std::optional<LiveCursor>& cursor) override;
    void set_shapes(std::string_view label, LiveShapes shapes) override;
    void clear_shapes(std::string_view label) override;

private:
    // Borrowed, not owned; lookups happen per call, so windows registered later are found.
    WindowRegistry& windows_;
};

}  // namespace quillet
