/*
 * Builds the Win32 set of operating-system services: one Win32 or registry-backed implementation
 * for each of the nine OsServices slots, returned together for the caller to own.
 */
#include "platform/os_services.hpp"

#include "compositor_watch.hpp"
#include "cursor_clip.hpp"
#include "global_hotkeys.hpp"
#include "native_windows.hpp"
#include "registry_theme_source.hpp"
#include "screen_capture.hpp"
#include "screens.hpp"
#include "system_locale.hpp"
#include "taskbar_hints.hpp"

namespace quillet {

OsServices make_os_services() {
    OsServices services;
    services.screens = std::make_unique<win32::Win32Screens>();
    services.cursor_clip = std::make_unique<win32::Win32CursorClip>();
    services.hotkeys = std::make_unique<win32::Win32GlobalHotkeys>();
    services.screen_capture = std::make_unique<win32::Win32ScreenCapture>();
    services.compositor = std::make_unique<win32::Win32CompositorWatch>();
    // Constructing the theme source starts no watcher thread. It opens the Personalize key only
    // when watch() is called.
    services.system_theme = std::make_unique<win32::RegistryThemeSource>();
    services.system_locale = std::make_unique<win32::Win32SystemLocale>();
    services.taskbar_hints = std::make_unique<win32::Win32TaskbarHints>();
    services.native_windows = std::make_unique<win32::Win32NativeWindows>();
    return services;
}

}  // namespace quillet
