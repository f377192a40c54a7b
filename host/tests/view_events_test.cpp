/*
 * Checks that is_view_relayed_event accepts exactly the overlay and toolbar protocol event names
 * and rejects the host's own events, even those sharing the same prefixes. Each case pairs a name
 * with its expected result.
 */
#include <gtest/gtest.h>

#include "core/view_events.hpp"

using namespace quillet;

namespace {

TEST(ViewEventsTest, OnlyTheOverlayToolbarProtocolIsRelayed) {
    struct Case {
        const char* event;
        bool relayed;
    };
    // The near misses expect an exact, case-sensitive match: a capitalised name, a trailing space
    // or the empty string must all be rejected.
    const Case cases[] = {
        {"toolbar-action", true},
        {"overlay-state-sync", true},
        {"overlay-state-request", true},
        {"toolbar-panel-hover", true},
        {"toolbar-dragging", true},
        {"toolbar-pointer-up", true},
        {"toolbar-window-closed", true},
        {"toolbar-panel-height", true},
        {"overlay-pointer-screen", true},
        // The host's own events.
        {"config-changed", false},
        {"overlay-mode-changed", false},
        {"clear-drawing", false},
        {"overlay-geometry-changed", false},
        {"toolbar-window-positioned", false},
        {"switch-tab", false},
        // Near misses are not protocol events either.
        {"Toolbar-Action", false},
        {"toolbar-action ", false},
        {"", false},
    };
    // Streaming the event name labels which case failed.
    for (const auto& c : cases) EXPECT_EQ(is_view_relayed_event(c.event), c.relayed) << c.event;
}

}  // namespace
