#pragma once
// System-wide hotkeys that work whichever application has the focus.

#include <functional>

#include "common/hotkey.hpp"
#include "common/result.hpp"

namespace quillet {

enum class KeyState { Pressed, Released };

class GlobalHotkeys {
public:
    virtual ~GlobalHotkeys() = default;
    // Called from any thread: drops every hotkey this process registered.
    virtual Status unregister_all() = 0;
    // Called from any thread: claims the key combination system-wide. The handler
    // runs on the event-loop thread once per press and once per release (held-key
    // repeats are not reported). Fails when the system refuses the combination,
    // for example because another program or an earlier registration holds it.
    virtual Status register_hotkey(const Hotkey& hotkey, std::function<void(KeyState)> handler) = 0;
};

}  // namespace quillet
