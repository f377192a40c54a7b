#pragma once
// The app's one active pointer grab, on Qt's own connection, shared by the
// cursor confinement and the pointer catch: X keeps one grab per client, and
// a client's second grab replaces its first, so each states what it wants
// here and the grab asked of X serves both.

#include <cstdint>

#include "common/result.hpp"

struct xcb_connection_t;

namespace quillet::x11 {

class PointerGrab {
public:
    // Qt's connection; without an X11 application every request fails.
    PointerGrab();

    xcb_connection_t* connection() const { return connection_; }
    uint32_t root() const { return root_; }

    // Called on the event-loop thread: keeps the pointer inside `window` (viewable, on this
    // connection) or, with 0, lets it move freely again. On failure the earlier confinement stays
    // wanted; the error is the system's reason.
    Status confine_to(uint32_t window);
    // Called on the event-loop thread: while on, every press, release and move anywhere goes to
    // this connection as an event of the root window, and to no other window. On failure nothing
    // is caught; the error is the system's reason.
    Status catch_all(bool on);

private:
    // Asks X for the grab both wants add up to, or ends it when neither wants one.
    Status apply();

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint32_t confine_to_ = 0;
    bool catching_ = false;
    bool grabbed_ = false;  // only our own grab is ever released
};

}  // namespace quillet::x11
