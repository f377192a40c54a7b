/*
 * Keeps the three global shortcut bindings registered with the system and acts on their key
 * presses. A save goes through validation, a trial registration with no-op handlers, the
 * configuration write and then the real registration, all under the one mutex that suspension and
 * resumption also take. suspended_by_ names the view that released the hotkeys; while it is set,
 * register_bindings is not called and nothing stays registered. GNOME's custom shortcuts are
 * brought in step from the live configuration alongside registration changes.
 */
#include "shortcuts.hpp"

#include <array>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "common/printable_text.hpp"
#include "config_store.hpp"
#include "guarded.hpp"
#include "hotkey_text.hpp"

namespace quillet {

namespace {

struct Binding {
    ShortcutAction action;
    std::string_view name;  // in log messages
    // A reference into the Shortcuts passed to bindings(), valid only while that record lives.
    const std::string& text;
};

// This array order (toggle drawing, clear, click-through) is the binding order that validation and
// registration follow.
std::array<Binding, 3> bindings(const Shortcuts& s) {
    return {Binding{ShortcutAction::ToggleDrawing, "toggle_drawing", s.toggle_drawing},
            Binding{ShortcutAction::ClearDrawing, "clear_drawing", s.clear_drawing},
            Binding{ShortcutAction::TogglePenetration, "toggle_penetration", s.toggle_penetration}};
}

}  // namespace

std::string_view shortcut_description(ShortcutAction action, bool chinese) {
    switch (action) {
        case ShortcutAction::ToggleDrawing: return chinese ? "开始标注" : "Toggle annotation";
        case ShortcutAction::ClearDrawing: return chinese ? "清除标注" : "Clear annotations";
        case ShortcutAction::TogglePenetration: return chinese ? "切换穿透模式" : "Toggle click-through";
    }
    return {};
}

std::string_view shortcut_key(ShortcutAction action) {
    switch (action) {
        case ShortcutAction::ToggleDrawing: return "toggleDrawing";
        case ShortcutAction::ClearDrawing: return "clearDrawing";
        case ShortcutAction::TogglePenetration: return "togglePenetration";
    }
    return {};
}

nlohmann::ordered_json shortcut_problem_json(const ShortcutProblem& problem) {
    constexpr std::string_view kKinds[] = {"invalid", "duplicate", "unregistered"};
    nlohmann::ordered_json out{
        {"kind", kKinds[static_cast<size_t>(problem.kind)]}, {"shortcut", shortcut_key(problem.shortcut)}, {"binding", problem.binding}};
    if (problem.duplicate_of) out["duplicateOf"] = shortcut_key(*problem.duplicate_of);
    return out;
}

std::vector<ShortcutProblem> validate_shortcuts(const Shortcuts& shortcuts) {
    using Kind = ShortcutProblem::Kind;
    std::vector<ShortcutProblem> problems;
    auto all = bindings(shortcuts);
    for (const auto& b : all) {
        // Empty text means the binding is unset, so it is neither parsed nor reported.
        if (!b.text.empty() && !parse_hotkey(b.text)) problems.push_back({Kind::Invalid, b.action, b.text, std::nullopt});
    }
    // Compared byte for byte: "ctrl+shift+d" and "Ctrl+Shift+D" are not duplicates here.
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            // Each later binding is compared with every earlier one. "ctrl+d" on all three yields
            // three problems: clear_drawing repeating toggle_drawing, toggle_penetration repeating
            // toggle_drawing, and toggle_penetration repeating clear_drawing. A binding can be
            // reported as both invalid and duplicate.
            if (!all[i].text.empty() && all[i].text == all[j].text)
                problems.push_back({Kind::Duplicate, all[j].action, all[j].text, all[i].action});
        }
    }
    return problems;
}

HotkeyPurpose ShortcutService::purpose(ShortcutAction action, std::string_view id) const {
    return {std::string(id), std::string(shortcut_description(action, state_.tray_chinese))};
}

nlohmann::ordered_json ShortcutService::route_json() const {
    constexpr std::string_view kRoutes[] = {"grab", "portal", "none"};
    HotkeyRoute route = hotkeys_.route();
    nlohmann::ordered_json triggers = nlohmann::ordered_json::object();
    const Shortcuts names;  // only the names and actions are read
    for (const auto& b : bindings(names))
        if (auto found = route.triggers.find(std::string(b.name)); found != route.triggers.end())
            triggers[shortcut_key(b.action)] = found->second;
    return {{"route", kRoutes[static_cast<size_t>(route.kind)]}, {"triggers", std::move(triggers)}, {"gnome", gnome_.available()}};
}

void ShortcutService::watch_route() {
    hotkeys_.on_route_changed([this] {
        run_guarded("hotkey route", [&] {
            auto sent = events_.emit_all("shortcut-route-changed", route_json());
            if (!sent) spdlog::warn("Failed to emit shortcut-route-changed: {}", sent.error());
        });
    });
}

void ShortcutService::register_all() {
    std::lock_guard serial(mutex_);
    if (!suspended_by_) register_bindings();
    sync_gnome();
}

void ShortcutService::desktop_switch_saved(bool on) {
    std::lock_guard serial(mutex_);
    // sync_gnome reads the switch from the live configuration, not from `on`; the comparison only
    // decides whether the entries need bringing in step.
    if (on != gnome_switch_) sync_gnome();
}

void ShortcutService::sync_gnome() {
    gnome_switch_ = state_.config().general.gnome_shortcuts;
    gnome_.sync();
}

void ShortcutService::register_bindings() {
    Shortcuts shortcuts = state_.config().shortcuts;
    // Everything is dropped first so a binding cleared or changed since the last registration does
    // not stay active; a failure here is only logged and registration goes on.
    if (auto dropped = hotkeys_.unregister_all(); !dropped) spdlog::warn("Failed to unregister shortcuts: {}", dropped.error());
    for (const auto& b : bindings(shortcuts)) {
        auto hotkey = parse_hotkey(b.text);
        // An empty or unparsable binding becomes a failed Status carrying the parse error, so it
        // is logged like a refusal instead of being registered.
        Status registered = hotkey ? hotkeys_.register_hotkey(hotkey.value(), purpose(b.action, b.name),
                                                              [this, action = b.action](KeyState key) {
                                                                  run_guarded("hotkey", [&] { on_hotkey(action, key); });
                                                              })
                                   : Status{Error{hotkey.error()}};
        if (!registered) {
            spdlog::warn("Failed to register {} shortcut: {}", b.name, printable_text(registered.error()));
        } else if (b.action != ShortcutAction::ClearDrawing) {
            spdlog::info("Registered {} shortcut: {}", b.name, b.text);
        }
    }
}

SaveShortcutsResult ShortcutService::save(const Shortcuts& shortcuts) {
    std::lock_guard serial(mutex_);
    auto problems = validate_shortcuts(shortcuts);
    // Invalid or duplicate bindings stop the save before any registration or write, with ok false.
    if (!problems.empty()) return {false, std::move(problems)};

    // Trial registration: which bindings does the system refuse?
    std::vector<ShortcutProblem> refused;
    std::vector<std::string> warnings;  // for the log
    if (auto dropped = hotkeys_.unregister_all(); !dropped) spdlog::warn("Failed to unregister shortcuts: {}", dropped.error());
    for (const auto& b : bindings(shortcuts)) {
        if (b.text.empty()) continue;
        auto hotkey = parse_hotkey(b.text);
        // Validation has passed, so every non-empty text parses here and value() holds; the no-op
        // handler keeps the trial registration inert.
        if (!hotkeys_.register_hotkey(hotkey.value(), purpose(b.action, b.name), [](KeyState) {})) {
            refused.push_back({ShortcutProblem::Kind::Unregistered, b.action, b.text, std::nullopt});
            warnings.push_back(fmt::format("{}: {}", b.name, b.text));
        }
    }

    // Bindings the system refused are still stored; the result lists them with ok true.
    state_.with_config([&](AppConfig& live) {
        live.shortcuts = shortcuts;
        discard(store_.save(live), ConfigStore::kFailureIsLogged);
    });
    sync_gnome();
    if (!suspended_by_) {
        register_bindings();
    } else if (auto dropped = hotkeys_.unregister_all(); !dropped) {
        spdlog::warn("Failed to unregister shortcuts: {}", dropped.error());
    }
    if (warnings.empty())
        spdlog::info("Shortcuts saved successfully");
    else
        spdlog::warn("Shortcuts saved with OS registration warnings: {}", fmt::join(warnings, ", "));
    return {true, std::move(refused)};
}

void ShortcutService::suspend(const std::string& view) {
    std::lock_guard serial(mutex_);
    // Only the first suspension releases the hotkeys. A second view's call only replaces
    // suspended_by_, so from then on it is that view's window closing that resumes them.
    if (!suspended_by_) {
        if (auto dropped = hotkeys_.unregister_all(); !dropped) spdlog::warn("Failed to unregister shortcuts: {}", dropped.error());
        spdlog::info("Global shortcuts suspended by the {} view", view);
    }
    suspended_by_ = view;
}

void ShortcutService::resume() {
    std::lock_guard serial(mutex_);
    // Resumes whichever view suspended; the caller's view is not checked.
    resume_held();
}

void ShortcutService::resume_held() {
    if (!suspended_by_) return;
    suspended_by_.reset();
    spdlog::info("Global shortcuts resumed");
    register_bindings();
}

void ShortcutService::on_window_event(std::string_view label, WindowEvent event) {
    if (event != WindowEvent::CloseRequested && event != WindowEvent::ViewRestarted) return;
    std::lock_guard serial(mutex_);
    // An unset suspended_by_ never equals a label, so nothing is resumed then.
    if (suspended_by_ == label) resume_held();
}

void ShortcutService::on_hotkey(ShortcutAction action, KeyState key) {
    // Releases are ignored, so each press acts once.
    if (key != KeyState::Pressed) return;
    switch (action) {
        case ShortcutAction::ToggleDrawing:
            state_.journal.record("session", "toggle drawing requested", nlohmann::json{{"reason", "global-shortcut"}});
            modes_.toggle_drawing();
            break;
        case ShortcutAction::ClearDrawing:
            state_.journal.record("action", "canvas cleared", nlohmann::json{{"reason", "global-shortcut"}});
            // The request is journalled even when the overlay is hidden, but the clear event goes
            // out only to a shown overlay.
            if (state_.overlay_mode() != OverlayMode::Hidden) {
                auto sent = events_.emit_all("clear-drawing", true);
                if (!sent) spdlog::warn("Failed to emit clear-drawing: {}", sent.error());
            }
            break;
        case ShortcutAction::TogglePenetration:
            state_.journal.record("action", "toggle penetration requested", nlohmann::json{{"reason", "global-shortcut"}});
            modes_.toggle_penetration();
            break;
    }
}

}  // namespace quillet
