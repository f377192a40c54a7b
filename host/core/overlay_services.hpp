#pragma once
// The overlay, toolbar, modes, shortcuts and capture, wired to the platform,
// with their view commands.

#include "capture.hpp"
#include "commands.hpp"
#include "config_commands.hpp"
#include "gnome_shortcuts.hpp"
#include "platform/live_ink.hpp"
#include "overlay_modes.hpp"
#include "shortcuts.hpp"

namespace quillet {

struct PlatformPorts {
    WindowService& windows;
    Screens& screens;
    CursorClip& clip;
    GlobalHotkeys& hotkeys;
    ScreenCapture& screen;
    CompositorWatch& compositor;
    Clipboard& clipboard;
    ImageDecoder& decoder;
    EventLoop& loop;
    EventSink& events;
    LiveInk& ink;
    // GNOME's custom keyboard shortcuts (null elsewhere) and the executable its entries start.
    CustomKeybindings* keybindings = nullptr;
    std::string executable;
};

class OverlayServices : public ConfigEffects {
public:
    OverlayServices(AppState& state, PlatformPorts ports, ConfigStore& store);

    // Set-up on the event-loop thread: window events, the overlay placed on the
    // monitor under the cursor, the compositing manager followed, the hotkeys registered.
    void start();
    void add_commands(CommandCatalogue& catalogue);

    // A save that turned the GNOME shortcuts switch brings GNOME's entries in step.
    void general_saved(const GeneralConfig& general) override;
    // A new toolbar visibility while the overlay is shown re-places the toolbar.
    void toolbar_visibility_changed(ToolbarVisibility visibility) override;
    void theme_applied(ThemePreference) override {}

    CursorConfinement confinement;
    OverlayWindow overlay;
    ToolbarWindow toolbar;
    CompositorFallback fallback;
    OverlayModes modes;
    GnomeShortcuts gnome;
    ShortcutService shortcuts;
    Capture capture;

private:
    AppState& state_;
    PlatformPorts ports_;
};

}  // namespace quillet
