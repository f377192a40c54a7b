#include "pointer_grab.hpp"

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>
#include <xcb/xcb.h>

namespace quillet::x11 {

namespace {

// At most about 50 ms of waiting for a pointer that another client holds.
constexpr int kGrabAttempts = 10;
constexpr std::chrono::milliseconds kGrabRetryDelay{5};

std::string grab_failure(uint8_t status) {
    switch (status) {
        case XCB_GRAB_STATUS_ALREADY_GRABBED: return "another program holds the pointer";
        case XCB_GRAB_STATUS_FROZEN: return "the pointer is frozen by another program";
        case XCB_GRAB_STATUS_NOT_VIEWABLE: return "the confining window is not viewable";
        case XCB_GRAB_STATUS_INVALID_TIME: return "the grab came too late";
        default: return fmt::format("grab status {}", status);
    }
}

}  // namespace

PointerGrab::PointerGrab() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return;
    connection_ = x11->connection();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

Status PointerGrab::confine_to(uint32_t window) {
    uint32_t before = confine_to_;
    confine_to_ = window;
    auto applied = apply();
    if (!applied) confine_to_ = before;
    return applied;
}

Status PointerGrab::catch_all(bool on) {
    bool before = catching_;
    catching_ = on;
    auto applied = apply();
    if (!applied) catching_ = before;
    return applied;
}

Status PointerGrab::apply() {
    if (!connection_) return Error{"Not running on an X11 display"};
    if (!confine_to_ && !catching_) {
        if (grabbed_) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        grabbed_ = false;
        xcb_flush(connection_);
        return ok_status();
    }
    // Confining alone: the app's own windows keep receiving their input (owner events), and
    // nothing else is asked for. Catching: everything comes to the root window, whatever is under
    // the pointer, so that no window beneath sees a press.
    const uint8_t owner_events = catching_ ? 0 : 1;
    const uint16_t mask = catching_ ? XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION : 0;
    // Another client may hold the pointer for a moment (a menu closing, a probe); try a few times.
    uint8_t status = XCB_GRAB_STATUS_ALREADY_GRABBED;
    for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kGrabRetryDelay);
        auto cookie = xcb_grab_pointer(connection_, owner_events, root_, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                       confine_to_ ? confine_to_ : XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_grab_pointer_reply(connection_, cookie, &error);
        if (!reply) {
            int code = error ? error->error_code : 0;
            std::free(error);
            return Error{fmt::format("the pointer grab failed with X error {}", code)};
        }
        status = reply->status;
        std::free(reply);
        if (status != XCB_GRAB_STATUS_ALREADY_GRABBED && status != XCB_GRAB_STATUS_FROZEN) break;
    }
    if (status != XCB_GRAB_STATUS_SUCCESS) return Error{grab_failure(status)};
    grabbed_ = true;
    return ok_status();
}

}  // namespace quillet::x11
