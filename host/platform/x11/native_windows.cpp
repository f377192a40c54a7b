#include "native_windows.hpp"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

#include <spdlog/spdlog.h>

namespace quillet::x11 {

namespace {

// Qt's own connection: its requests follow the window's map request, which a grab needs.
xcb_connection_t* qt_connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool X11NativeWindows::take_keyboard(std::uintptr_t window) {
    xcb_connection_t* c = qt_connection();
    if (!c) return false;
    // Keys meant for another of the app's windows (a dialog) still reach it.
    auto cookie = xcb_grab_keyboard(c, 1, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(c, cookie, nullptr);
    uint8_t status = reply ? reply->status : static_cast<uint8_t>(XCB_GRAB_STATUS_NOT_VIEWABLE);
    std::free(reply);
    if (status != XCB_GRAB_STATUS_SUCCESS) spdlog::debug("Keyboard grab for the overlay refused (status {})", status);
    return status == XCB_GRAB_STATUS_SUCCESS;
}

void X11NativeWindows::release_keyboard() {
    xcb_connection_t* c = qt_connection();
    if (!c) return;
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
}

}  // namespace quillet::x11
