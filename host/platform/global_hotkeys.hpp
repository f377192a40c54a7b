#pragma once
// System-wide hotkeys that work whichever application has the focus.

#include <functional>
#include <map>
#include <string>

#include "common/hotkey.hpp"
#include "common/result.hpp"

namespace quillet {

enum class KeyState { Pressed, Released };

// What a hotkey is for, for desktops that list an application's shortcuts to the user.
struct HotkeyPurpose {
    std::string id;           // stable across runs ("toggle_drawing")
    std::string description;  // in the user's language
};

// How the registered hotkeys reach this process.
struct HotkeyRoute {
    enum class Kind {
        Grab,    // the windowing system's own key grabs see every key
        Portal,  // the desktop portal binds them; the desktop may have chosen other keys
        None,    // no route sees keys typed into every window (a Wayland session without the portal)
    };
    Kind kind = Kind::Grab;
    // Portal: the trigger the desktop reports for each bound hotkey, by purpose id.
    std::map<std::string, std::string> triggers;
    bool operator==(const HotkeyRoute&) const = default;
};

class GlobalHotkeys {
public:
    virtual ~GlobalHotkeys() = default;
    // Called from any thread: drops every hotkey this process registered.
    virtual Status unregister_all() = 0;
    // Called from any thread: claims the key combination system-wide. The handler
    // runs on the event-loop thread once per press and once per release (held-key
    // repeats are not reported). Fails when the system refuses the combination,
    // for example because another program or an earlier registration holds it.
    // A route that binds later (the portal) accepts here and reports in route().
    virtual Status register_hotkey(const Hotkey& hotkey, const HotkeyPurpose& purpose, std::function<void(KeyState)> handler) = 0;
    // Called from any thread: the route as it stands.
    virtual HotkeyRoute route() const = 0;
    // Called once on the event-loop thread: `changed` runs there whenever route() changes.
    virtual void on_route_changed(std::function<void()> changed) = 0;
};

}  // namespace quillet
