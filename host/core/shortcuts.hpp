#pragma once
// The three global shortcuts: validation and saving of new bindings,
// registration with the system, and what each hotkey does.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "config_store.hpp"
#include "gnome_shortcuts.hpp"
#include "overlay_modes.hpp"
#include "platform/global_hotkeys.hpp"
#include "platform/window_service.hpp"

namespace quillet {

enum class ShortcutAction { ToggleDrawing, ClearDrawing, TogglePenetration };

// What a binding does, in the tray's language: the name desktops show for it.
std::string_view shortcut_description(ShortcutAction action, bool chinese);

// A binding's key in the Shortcuts record ("toggleDrawing"), as the views name it.
std::string_view shortcut_key(ShortcutAction action);

// What is wrong with one binding of a save; the settings view words it.
struct ShortcutProblem {
    enum class Kind { Invalid, Duplicate, Unregistered };  // unregistered: the system refused it
    Kind kind;
    ShortcutAction shortcut;
    std::string binding;
    std::optional<ShortcutAction> duplicate_of;  // for a duplicate: the earlier binding it repeats
    bool operator==(const ShortcutProblem&) const = default;
};

// {kind: "invalid" | "duplicate" | "unregistered", shortcut, binding, duplicateOf (duplicates only)}.
nlohmann::ordered_json shortcut_problem_json(const ShortcutProblem& problem);

// Syntax errors, then duplicates, of a set of bindings, in binding order;
// empty bindings are allowed.
std::vector<ShortcutProblem> validate_shortcuts(const Shortcuts& shortcuts);

struct SaveShortcutsResult {
    bool ok = false;
    std::vector<ShortcutProblem> failed;
};

class ShortcutService {
public:
    ShortcutService(AppState& state, GlobalHotkeys& hotkeys, OverlayModes& modes, EventSink& events, ConfigStore& store,
                    GnomeShortcuts& gnome)
        : state_(state), hotkeys_(hotkeys), modes_(modes), events_(events), store_(store), gnome_(gnome) {}

    // At start-up on the event-loop thread: every change of the hotkeys' route is
    // announced to the views with "shortcut-route-changed".
    void watch_route();
    // get_shortcut_route and "shortcut-route-changed": {route: "grab" | "portal" | "none",
    // triggers: {toggleDrawing, ...: the trigger the desktop reports, where it reports one},
    // gnome: whether GNOME's custom keyboard shortcuts can carry the verbs}.
    nlohmann::ordered_json route_json() const;
    // Replaces every registered hotkey with the bindings of the live configuration
    // (none while suspended), and brings GNOME's custom shortcuts in step.
    void register_all();
    // After a save of the general settings: a changed GNOME shortcuts switch adds or removes the entries.
    void desktop_switch_saved(bool on);
    // save_shortcuts: validates; when valid, tries the bindings with the system,
    // stores and writes them and registers them for real (once resumed, when suspended).
    SaveShortcutsResult save(const Shortcuts& shortcuts);
    // suspend_global_shortcuts from a view (the settings view while it records a
    // binding): every hotkey is released, so the combination reaches that view,
    // until it resumes them, its window closes or its view restarts.
    void suspend(const std::string& view);
    // resume_global_shortcuts: the stored bindings are registered again.
    void resume();
    // Window events (event-loop thread): the suspending view's window closing or its view restarting resumes.
    void on_window_event(std::string_view label, WindowEvent event);
    // A hotkey's handler; runs on the event-loop thread.
    void on_hotkey(ShortcutAction action, KeyState state);

private:
    HotkeyPurpose purpose(ShortcutAction action, std::string_view id) const;
    // With the mutex held, as the rest below.
    void sync_gnome();
    // Both with the mutex held.
    void register_bindings();
    void resume_held();

    AppState& state_;
    GlobalHotkeys& hotkeys_;
    OverlayModes& modes_;
    EventSink& events_;
    ConfigStore& store_;
    GnomeShortcuts& gnome_;
    // One registration change at a time, so trial and real registrations and suspensions do not interleave.
    std::mutex mutex_;
    std::optional<std::string> suspended_by_;  // the view that suspended the hotkeys
    bool gnome_switch_ = false;                // as GNOME's entries were last brought in step
};

}  // namespace quillet
