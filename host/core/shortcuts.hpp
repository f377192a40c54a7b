#pragma once
// The three global shortcuts: validation and saving of new bindings,
// registration with the system, and what each hotkey does.

#include <mutex>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "config_store.hpp"
#include "overlay_modes.hpp"
#include "platform/global_hotkeys.hpp"

namespace quillet {

enum class ShortcutAction { ToggleDrawing, ClearDrawing, TogglePenetration };

// The label of a binding in messages, in the tray language.
std::string_view shortcut_label(ShortcutAction action, bool chinese);

// Syntax errors ("{label}: {binding}") and duplicates ("Duplicate shortcut: {} and {}")
// of a set of bindings, in binding order; empty bindings are allowed.
std::vector<std::string> validate_shortcuts(const Shortcuts& shortcuts, bool chinese);

struct SaveShortcutsResult {
    bool ok = false;
    std::vector<std::string> failed;
};

class ShortcutService {
public:
    ShortcutService(AppState& state, GlobalHotkeys& hotkeys, OverlayModes& modes, EventSink& events,
                    ConfigStore& store)
        : state_(state), hotkeys_(hotkeys), modes_(modes), events_(events), store_(store) {}

    // Replaces every registered hotkey with the bindings of the live configuration.
    void register_all();
    // save_shortcuts: validates; when valid, tries the bindings with the system,
    // stores and writes them and registers them for real.
    SaveShortcutsResult save(const Shortcuts& shortcuts);
    // A hotkey's handler; runs on the event-loop thread.
    void on_hotkey(ShortcutAction action, KeyState state);

private:
    AppState& state_;
    GlobalHotkeys& hotkeys_;
    OverlayModes& modes_;
    EventSink& events_;
    ConfigStore& store_;
    std::mutex save_mutex_;  // one save at a time, so trial and real registrations do not interleave
};

}  // namespace quillet
