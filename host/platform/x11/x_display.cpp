#include "x_display.hpp"

#include <map>

#include <X11/Xlib.h>

namespace quillet::x11 {

namespace {

// Xlib's error handler is process-wide: errors on our own connections are
// recorded per connection, all others go to the handler that was there before
// (Qt's, or Xlib's default).
std::mutex g_errors_mutex;
std::map<Display*, int> g_first_error;
XErrorHandler g_previous_handler = nullptr;
std::once_flag g_handler_installed;

int on_x_error(Display* display, XErrorEvent* error) {
    {
        std::lock_guard lock(g_errors_mutex);
        auto it = g_first_error.find(display);
        if (it != g_first_error.end()) {
            if (it->second == 0) it->second = error->error_code;
            return 0;
        }
    }
    return g_previous_handler ? g_previous_handler(display, error) : 0;
}

}  // namespace

XDisplay::XDisplay() {
    std::call_once(g_handler_installed, [] { g_previous_handler = XSetErrorHandler(on_x_error); });
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    root_ = DefaultRootWindow(display_);
    std::lock_guard lock(g_errors_mutex);
    g_first_error[display_] = 0;
}

XDisplay::~XDisplay() {
    if (!display_) return;
    XCloseDisplay(display_);
    std::lock_guard lock(g_errors_mutex);
    g_first_error.erase(display_);
}

int XDisplay::sync_and_take_error() {
    XSync(display_, False);
    std::lock_guard lock(g_errors_mutex);
    int code = g_first_error[display_];
    g_first_error[display_] = 0;
    return code;
}

}  // namespace quillet::x11
