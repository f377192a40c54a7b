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
    const std::string& text;
};

std::array<Binding, 3> bindings(const Shortcuts& s) {
    return {Binding{ShortcutAction::ToggleDrawing, "toggle_drawing", s.toggle_drawing},
            Binding{ShortcutAction::ClearDrawing, "clear_drawing", s.clear_drawing},
            Binding{ShortcutAction::TogglePenetration, "toggle_penetration", s.toggle_penetration}};
}

}  // namespace

std::string_view shortcut_label(ShortcutAction action, bool chinese) {
    switch (action) {
        case ShortcutAction::ToggleDrawing: return chinese ? "开始标注" : "Toggle annotation";
        case ShortcutAction::ClearDrawing: return chinese ? "清除标注" : "Clear annotations";
        case ShortcutAction::TogglePenetration: return chinese ? "切换穿透模式" : "Toggle click-through";
    }
    return {};
}

std::vector<std::string> validate_shortcuts(const Shortcuts& shortcuts, bool chinese) {
    std::vector<std::string> errors;
    auto all = bindings(shortcuts);
    for (const auto& b : all) {
        if (!b.text.empty() && !parse_hotkey(b.text))
            errors.push_back(fmt::format("{}: {}", shortcut_label(b.action, chinese), b.text));
    }
    // Compared byte for byte: "ctrl+shift+d" and "Ctrl+Shift+D" are not duplicates here.
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (!all[i].text.empty() && all[i].text == all[j].text)
                errors.push_back(fmt::format("Duplicate shortcut: {} and {}", shortcut_label(all[i].action, chinese),
                                             shortcut_label(all[j].action, chinese)));
        }
    }
    return errors;
}

void ShortcutService::register_all() {
    std::lock_guard serial(mutex_);
    if (!suspended_by_) register_bindings();
}

void ShortcutService::register_bindings() {
    Shortcuts shortcuts = state_.config().shortcuts;
    if (auto dropped = hotkeys_.unregister_all(); !dropped)
        spdlog::warn("Failed to unregister shortcuts: {}", dropped.error());
    for (const auto& b : bindings(shortcuts)) {
        auto hotkey = parse_hotkey(b.text);
        Status registered = hotkey ? hotkeys_.register_hotkey(hotkey.value(),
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
    bool chinese = state_.tray_chinese;
    auto errors = validate_shortcuts(shortcuts, chinese);
    if (!errors.empty()) return {false, std::move(errors)};

    // Trial registration: which bindings does the system refuse?
    std::vector<std::string> warnings;
    if (auto dropped = hotkeys_.unregister_all(); !dropped)
        spdlog::warn("Failed to unregister shortcuts: {}", dropped.error());
    for (const auto& b : bindings(shortcuts)) {
        if (b.text.empty()) continue;
        auto hotkey = parse_hotkey(b.text);
        if (!hotkeys_.register_hotkey(hotkey.value(), [](KeyState) {}))
            warnings.push_back(fmt::format("{}: {}", shortcut_label(b.action, chinese), b.text));
    }

    state_.with_config([&](AppConfig& live) {
        live.shortcuts = shortcuts;
        discard(store_.save(live), ConfigStore::kFailureIsLogged);
    });
    if (!suspended_by_) {
        register_bindings();
    } else if (auto dropped = hotkeys_.unregister_all(); !dropped) {
        spdlog::warn("Failed to unregister shortcuts: {}", dropped.error());
    }
    if (warnings.empty()) spdlog::info("Shortcuts saved successfully");
    else spdlog::warn("Shortcuts saved with OS registration warnings: {}", fmt::join(warnings, ", "));
    return {true, std::move(warnings)};
}

void ShortcutService::suspend(const std::string& view) {
    std::lock_guard serial(mutex_);
    if (!suspended_by_) {
        if (auto dropped = hotkeys_.unregister_all(); !dropped)
            spdlog::warn("Failed to unregister shortcuts: {}", dropped.error());
        spdlog::info("Global shortcuts suspended by the {} view", view);
    }
    suspended_by_ = view;
}

void ShortcutService::resume() {
    std::lock_guard serial(mutex_);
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
    if (suspended_by_ == label) resume_held();
}

void ShortcutService::on_hotkey(ShortcutAction action, KeyState key) {
    if (key != KeyState::Pressed) return;
    switch (action) {
        case ShortcutAction::ToggleDrawing:
            state_.journal.record("session", "toggle drawing requested", nlohmann::json{{"reason", "global-shortcut"}});
            modes_.toggle_drawing();
            break;
        case ShortcutAction::ClearDrawing:
            state_.journal.record("action", "canvas cleared", nlohmann::json{{"reason", "global-shortcut"}});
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
