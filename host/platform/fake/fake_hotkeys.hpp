#pragma once
// Test double for GlobalHotkeys: the registered combinations with their
// handlers; combinations "held by another program" are refused. The route is
// what the test sets, announced to the watcher.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/global_hotkeys.hpp"

namespace quillet {

class FakeHotkeys : public GlobalHotkeys {
public:
    struct Registration {
        Hotkey hotkey;
        HotkeyPurpose purpose;
        std::function<void(KeyState)> handler;
    };

    std::vector<Registration> registered;
    std::vector<Hotkey> taken_elsewhere;
    std::optional<std::string> unregister_error;
    int unregister_calls = 0;
    HotkeyRoute current_route;
    std::function<void()> route_changed;

    Status unregister_all() override {
        ++unregister_calls;
        if (unregister_error) return Error{*unregister_error};
        registered.clear();
        return ok_status();
    }
    Status register_hotkey(const Hotkey& hotkey, const HotkeyPurpose& purpose, std::function<void(KeyState)> handler) override {
        if (std::find(taken_elsewhere.begin(), taken_elsewhere.end(), hotkey) != taken_elsewhere.end())
            return Error{"taken by another program"};
        if (is_registered(hotkey)) return Error{"already registered"};
        registered.push_back({hotkey, purpose, std::move(handler)});
        return ok_status();
    }
    HotkeyRoute route() const override { return current_route; }
    void on_route_changed(std::function<void()> changed) override { route_changed = std::move(changed); }

    void set_route(HotkeyRoute route) {
        current_route = std::move(route);
        if (route_changed) route_changed();
    }

    bool is_registered(const Hotkey& hotkey) const {
        return std::any_of(registered.begin(), registered.end(), [&](const auto& r) { return r.hotkey == hotkey; });
    }
    // Delivers a key state to the handler of a registered combination; false when none holds it.
    bool send(const Hotkey& hotkey, KeyState state) {
        for (auto& r : registered) {
            if (r.hotkey == hotkey) {
                r.handler(state);
                return true;
            }
        }
        return false;
    }
};

}  // namespace quillet
