/*
 * Builds the X11 host's set of OS services and hands ownership of each to the returned OsServices
 * through unique_ptr. The screens and the screen capture both receive the one XDisplay made here,
 * so they share that connection. Every other service is built without arguments.
 */
#include "platform/os_services.hpp"

#include "platform/dbus/portal_theme_source.hpp"
#include "platform/qt/system_locale.hpp"

#include "compositor_watch.hpp"
#include "cursor_clip.hpp"
#include "global_hotkeys.hpp"
#include "native_windows.hpp"
#include "screen_capture.hpp"
#include "screens.hpp"
#include "taskbar_hints.hpp"

namespace quillet {

OsServices make_os_services() {
    // Monitors, cursor and capture share one connection; hotkeys and the compositor watch keep their own for their events.
    auto display = std::make_shared<x11::XDisplay>();
    OsServices services;
    services.screens = std::make_unique<x11::X11Screens>(display);
    services.cursor_clip = std::make_unique<x11::X11CursorClip>();
    services.hotkeys = std::make_unique<x11::X11GlobalHotkeys>();
    services.screen_capture = std::make_unique<x11::X11ScreenCapture>(display);
    services.compositor = std::make_unique<x11::X11CompositorWatch>();
    // The theme comes from the desktop portal over D-Bus and the locale from Qt, not from the X
    // server.
    services.system_theme = std::make_unique<dbus::PortalThemeSource>();
    services.system_locale = std::make_unique<QtSystemLocale>();
    services.taskbar_hints = std::make_unique<x11::X11TaskbarHints>();
    services.native_windows = std::make_unique<x11::X11NativeWindows>();
    return services;
}

}  // namespace quillet
