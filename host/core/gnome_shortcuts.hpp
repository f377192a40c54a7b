#pragma once
// Quillet's command-line verbs in GNOME's own custom keyboard shortcuts, for a
// Wayland session whose desktop offers no portal for global shortcuts: while
// the user's switch is on, one entry per verb bound to the recorded shortcut;
// when it goes off, exactly those entries are removed. Entries of others are
// never touched.

#include <string>
#include <string_view>
#include <vector>

#include "app_state.hpp"
#include "common/result.hpp"
#include "platform/custom_keybindings.hpp"

namespace quillet {

inline constexpr std::string_view kGnomeKeybindingsDir = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

// The entry list after a sync: the current one without Quillet's entries that are
// no longer wanted, with the wanted ones it lacks added at the end; and those removed.
struct KeybindingPlan {
    std::vector<std::string> paths;
    std::vector<std::string> removed;
    bool operator==(const KeybindingPlan&) const = default;
};
KeybindingPlan plan_keybindings(const std::vector<std::string>& current, const std::vector<std::string>& wanted);

// Quillet's entries for these settings: none while the switch is off or for an empty or unreadable binding.
std::vector<CustomKeybinding> gnome_entries(const AppConfig& config, std::string_view executable, bool chinese);

// A word a shell reads back as itself ('/opt/My Apps/quillet').
std::string shell_word(std::string_view text);

class GnomeShortcuts {
public:
    // `store` is null where the desktop is not GNOME.
    GnomeShortcuts(CustomKeybindings* store, AppState& state, std::string executable)
        : store_(store), state_(state), executable_(std::move(executable)) {}

    bool available() const { return store_ != nullptr; }
    // Brings GNOME's entries in step with the live configuration; failures are logged.
    // Any thread, one at a time (the caller's lock).
    void sync();

private:
    CustomKeybindings* store_;
    AppState& state_;
    std::string executable_;
};

}  // namespace quillet
