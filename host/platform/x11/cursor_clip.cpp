/*
 * Confines the pointer to a rectangle with a hidden input-only window of that size at the bottom
 * of the stack, which the shared pointer grab is told to confine to. The window is created on the
 * first confine and then only moved, resized, mapped and unmapped. release sets the grab's
 * confine-to window to 0 and unmaps the window. The destructor releases and then destroys it.
 */
#include "cursor_clip.hpp"

#include <algorithm>

#include <xcb/xcb.h>

namespace quillet::x11 {

X11CursorClip::X11CursorClip(std::shared_ptr<PointerGrab> grab, bool xwayland) : grab_(std::move(grab)), xwayland_(xwayland) {}

X11CursorClip::~X11CursorClip() {
    // With no connection, or before any confine, no window exists, so there is nothing to release
    // or destroy.
    if (!grab_->connection() || !confine_window_) return;
    release();
    xcb_destroy_window(grab_->connection(), confine_window_);
    xcb_flush(grab_->connection());
}

Status X11CursorClip::confine(const PhysicalRect& rect) {
    xcb_connection_t* connection = grab_->connection();
    if (!connection) return Error{"Not running on an X11 display"};
    // An X pointer grab there would only keep the app's other windows (the toolbar) from the pointer.
    if (xwayland_) return Error{"XWayland cannot confine the pointer: the Wayland compositor moves it"};
    // X window geometry is 16-bit.
    int32_t x = std::clamp<int32_t>(rect.x, INT16_MIN, INT16_MAX);
    int32_t y = std::clamp<int32_t>(rect.y, INT16_MIN, INT16_MAX);
    // Width and height are at least 1, since X rejects a zero-sized window; e.g. a rectangle 70000
    // pixels wide becomes 65535.
    uint32_t w = std::clamp<uint32_t>(rect.width, 1, UINT16_MAX);
    uint32_t h = std::clamp<uint32_t>(rect.height, 1, UINT16_MAX);
    // Override-redirect keeps the window manager from placing, decorating or reparenting the
    // window. The same window is reused for every later confine.
    if (!confine_window_) {
        confine_window_ = xcb_generate_id(connection);
        const uint32_t override_redirect = 1;
        xcb_create_window(connection, 0, confine_window_, grab_->root(), static_cast<int16_t>(x), static_cast<int16_t>(y),
                          static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &override_redirect);
    } else {
        const uint32_t geometry[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), w, h};
        xcb_configure_window(connection, confine_window_,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, geometry);
    }
    // Mapped on every confine because release and a failed confine unmap it.
    xcb_map_window(connection, confine_window_);
    // Below every other window, so it only ever receives what would reach the desktop.
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(connection, confine_window_, XCB_CONFIG_WINDOW_STACK_MODE, &below);

    // On failure the window is unmapped again so it does not linger on the screen, and the grab's
    // status is passed on.
    auto grabbed = grab_->confine_to(confine_window_);
    if (!grabbed) {
        xcb_unmap_window(connection, confine_window_);
        xcb_flush(connection);
    }
    return grabbed;
}

void X11CursorClip::release() {
    if (!grab_->connection() || !confine_window_) return;
    // The window is kept for the next confine and only unmapped. The flush sends the unmap now
    // rather than with some later request.
    discard(grab_->confine_to(0), "letting the pointer move freely fails only with the connection, which the app's own calls then report");
    xcb_unmap_window(grab_->connection(), confine_window_);
    xcb_flush(grab_->connection());
}

}  // namespace quillet::x11
