#include "cursor_clip.hpp"

#include <QGuiApplication>
#include <algorithm>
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

X11CursorClip::X11CursorClip(bool xwayland) : xwayland_(xwayland) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    connection_ = x11->connection();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

X11CursorClip::~X11CursorClip() {
    if (!connection_ || !confine_window_) return;
    release();
    xcb_destroy_window(connection_, confine_window_);
    xcb_flush(connection_);
}

Status X11CursorClip::confine(const PhysicalRect& rect) {
    if (!connection_) return Error{"Not running on an X11 display"};
    // An X pointer grab there would only keep the app's other windows (the toolbar) from the pointer.
    if (xwayland_) return Error{"XWayland cannot confine the pointer: the Wayland compositor moves it"};
    // X window geometry is 16-bit.
    int32_t x = std::clamp<int32_t>(rect.x, INT16_MIN, INT16_MAX);
    int32_t y = std::clamp<int32_t>(rect.y, INT16_MIN, INT16_MAX);
    uint32_t w = std::clamp<uint32_t>(rect.width, 1, UINT16_MAX);
    uint32_t h = std::clamp<uint32_t>(rect.height, 1, UINT16_MAX);
    if (!confine_window_) {
        confine_window_ = xcb_generate_id(connection_);
        const uint32_t override_redirect = 1;
        xcb_create_window(connection_, 0, confine_window_, root_, static_cast<int16_t>(x), static_cast<int16_t>(y),
                          static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &override_redirect);
    } else {
        const uint32_t geometry[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), w, h};
        xcb_configure_window(connection_, confine_window_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, geometry);
    }
    xcb_map_window(connection_, confine_window_);
    // Below every other window, so it only ever receives what would reach the desktop.
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(connection_, confine_window_, XCB_CONFIG_WINDOW_STACK_MODE, &below);

    // Another client may hold the pointer for a moment (a menu closing, a probe); try a few times.
    uint8_t status = XCB_GRAB_STATUS_ALREADY_GRABBED;
    for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kGrabRetryDelay);
        auto cookie = xcb_grab_pointer(connection_, 1, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, confine_window_, XCB_NONE,
                                       XCB_CURRENT_TIME);
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_grab_pointer_reply(connection_, cookie, &error);
        if (!reply) {
            int code = error ? error->error_code : 0;
            std::free(error);
            xcb_unmap_window(connection_, confine_window_);
            xcb_flush(connection_);
            return Error{fmt::format("the pointer grab failed with X error {}", code)};
        }
        status = reply->status;
        std::free(reply);
        if (status != XCB_GRAB_STATUS_ALREADY_GRABBED && status != XCB_GRAB_STATUS_FROZEN) break;
    }
    if (status != XCB_GRAB_STATUS_SUCCESS) {
        xcb_unmap_window(connection_, confine_window_);
        xcb_flush(connection_);
        return Error{grab_failure(status)};
    }
    grabbed_ = true;
    return ok_status();
}

void X11CursorClip::release() {
    if (!connection_ || !confine_window_) return;
    if (grabbed_) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    grabbed_ = false;
    xcb_unmap_window(connection_, confine_window_);
    xcb_flush(connection_);
}

}  // namespace quillet::x11
