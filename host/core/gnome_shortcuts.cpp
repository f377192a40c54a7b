/*
 * Keeps GNOME's list of custom keyboard shortcuts in step with the configured hotkeys for
 * Quillet's two command-line verbs. gnome_entries turns the live configuration into the wanted
 * entries, and plan_keybindings merges their paths into GNOME's current list. GnomeShortcuts::sync
 * writes the entries, then the list, then erases the entries that left the list. Only paths under
 * the custom-keybindings directory whose name starts with "quillet-" count as Quillet's own.
 */
#include "gnome_shortcuts.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "common/printable_text.hpp"
#include "desktop_key_text.hpp"
#include "hotkey_text.hpp"
#include "shortcuts.hpp"

namespace quillet {

namespace {

constexpr std::string_view kOwnPrefix = "quillet-";

bool is_own(std::string_view path) {
    return path.starts_with(kGnomeKeybindingsDir) && path.substr(kGnomeKeybindingsDir.size()).starts_with(kOwnPrefix);
}

bool contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

struct Verb {
    ShortcutAction action;
    std::string_view entry;  // the entry's own name in its path
    std::string_view argument;
};

// Each verb's entry name and the argument its command line passes; the names must keep the
// "quillet-" prefix for is_own to recognise them.
constexpr Verb kVerbs[] = {{ShortcutAction::ToggleDrawing, "quillet-toggle", "--toggle"},
                           {ShortcutAction::TogglePenetration, "quillet-click-through", "--click-through"}};

const std::string& binding_of(const Shortcuts& shortcuts, ShortcutAction action) {
    return action == ShortcutAction::ToggleDrawing ? shortcuts.toggle_drawing : shortcuts.toggle_penetration;
}

}  // namespace

// The current order is kept: with D for kGnomeKeybindingsDir, current ["/x/", D+"quillet-toggle/"]
// and wanted [D+"quillet-click-through/"] give paths ["/x/", D+"quillet-click-through/"] and
// remove the toggle entry.
KeybindingPlan plan_keybindings(const std::vector<std::string>& current, const std::vector<std::string>& wanted) {
    KeybindingPlan plan;
    for (const auto& path : current) {
        if (!is_own(path) || contains(wanted, path))
            plan.paths.push_back(path);
        else
            plan.removed.push_back(path);
    }
    for (const auto& path : wanted)
        if (!contains(plan.paths, path)) plan.paths.push_back(path);
    return plan;
}

std::vector<CustomKeybinding> gnome_entries(const AppConfig& config, std::string_view executable, bool chinese) {
    std::vector<CustomKeybinding> entries;
    // With the switch off, no entries are wanted, so sync removes every listed Quillet entry.
    if (!config.general.gnome_shortcuts) return entries;
    for (const auto& verb : kVerbs) {
        auto hotkey = parse_hotkey(binding_of(config.shortcuts, verb.action));
        // A binding that fails to parse, the empty one included, simply gets no entry.
        if (!hotkey) continue;
        entries.push_back({fmt::format("{}{}/", kGnomeKeybindingsDir, verb.entry),
                           fmt::format("Quillet: {}", shortcut_description(verb.action, chinese)),
                           fmt::format("{} {}", shell_word(executable), verb.argument), gnome_accelerator(hotkey.value())});
    }
    return entries;
}

std::string shell_word(std::string_view text) {
    std::string out = "'";
    // Each quote closes the quoted run, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void GnomeShortcuts::sync() {
    if (!store_) return;
    auto entries = gnome_entries(state_.config(), executable_, state_.tray_chinese);
    auto current = store_->paths();
    // Without the current list, nothing is written or removed.
    if (!current) {
        spdlog::warn("Cannot read GNOME's custom keyboard shortcuts: {}", printable_text(current.error()));
        return;
    }
    std::vector<std::string> wanted;
    for (const auto& entry : entries) wanted.push_back(entry.path);
    KeybindingPlan plan = plan_keybindings(current.value(), wanted);
    // Complete entries first, so that the list never names a half-written one.
    for (const auto& entry : entries) {
        if (auto written = store_->write(entry); !written) {
            spdlog::warn("Failed to write GNOME's custom shortcut {}: {}", entry.path, printable_text(written.error()));
            return;
        }
    }
    // The list is rewritten only when the plan differs from it, and only after every entry has
    // been written.
    if (plan.paths != current.value()) {
        if (auto set = store_->set_paths(plan.paths); !set) {
            spdlog::warn("Failed to update GNOME's custom shortcuts: {}", printable_text(set.error()));
            return;
        }
    }
    // Erasing comes last, once the list no longer names these entries; a failed erase is logged
    // and the remaining ones are still attempted.
    for (const auto& path : plan.removed)
        if (auto erased = store_->erase(path); !erased)
            spdlog::warn("Failed to reset GNOME's custom shortcut {}: {}", path, printable_text(erased.error()));
    if (!entries.empty() || !plan.removed.empty())
        spdlog::info("GNOME's custom shortcuts in step: {} of Quillet's, {} removed", entries.size(), plan.removed.size());
}

}  // namespace quillet
