#pragma once
// The services whose implementation depends on the operating system's
// windowing layer, made together by the platform table (platform.hpp).

#include <memory>

#include "compositor_watch.hpp"
#include "cursor_clip.hpp"
#include "custom_keybindings.hpp"
#include "global_hotkeys.hpp"
#include "native_windows.hpp"
#include "pointer_catch.hpp"
#include "screen_capture.hpp"
#include "screens.hpp"
#include "system_locale.hpp"
#include "system_theme_source.hpp"
#include "taskbar_hints.hpp"

namespace quillet {

struct OsServices {
    std::unique_ptr<Screens> screens;
    std::unique_ptr<CursorClip> cursor_clip;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::unique_ptr<ScreenCapture> screen_capture;
    std::unique_ptr<CompositorWatch> compositor;
    std::unique_ptr<SystemThemeSource> system_theme;
    std::unique_ptr<SystemLocale> system_locale;
    std::unique_ptr<TaskbarHints> taskbar_hints;
    std::unique_ptr<NativeWindows> native_windows;
    // GNOME's custom keyboard shortcuts; null where the desktop is not GNOME.
    std::unique_ptr<CustomKeybindings> custom_keybindings;
    // A stroke caught while the overlay is on its way to the screen; null where the backend
    // has no catch (Windows: the press then reaches whatever is under the pointer, as before).
    std::unique_ptr<PointerCatch> pointer_catch;
};

}  // namespace quillet
