#pragma once
#include <QObject>
#include <vector>

#include "platform/global_hotkeys.hpp"
#include "x_display.hpp"

class QSocketNotifier;

namespace quillet::x11 {

// Hotkeys as passive key grabs on the root window of a private connection,
// one per Caps Lock / Num Lock combination so the locks do not matter. A
// hotkey follows its symbol: after a layout change it is grabbed again on the
// key that now types it.
// Detectable auto-repeat makes a held key send presses without releases;
// only the first press of a hold is reported. Create on the event-loop thread.
class X11GlobalHotkeys : public QObject, public GlobalHotkeys {
    Q_OBJECT
public:
    X11GlobalHotkeys();
    ~X11GlobalHotkeys() override;

    Status unregister_all() override;
    Status register_hotkey(const Hotkey& hotkey, const HotkeyPurpose& purpose, std::function<void(KeyState)> handler) override;
    // Grabs see every key of an X11 session; the route never changes.
    HotkeyRoute route() const override { return {}; }
    void on_route_changed(std::function<void()>) override {}

private:
    struct Grab {
        Hotkey hotkey;
        int keycode;  // 0 while no key carries the symbol
        unsigned modifiers;
        std::function<void(KeyState)> handler;
        bool down = false;
    };

    // Reads the pending events (on the event-loop thread) and calls the handlers.
    void drain();
    // After a keyboard mapping change: every hotkey grabbed again on the key
    // that now carries its symbol, with the modifier bits as now mapped.
    void follow_keyboard_mapping();
    void read_modifier_masks();
    int keycode_of(const Hotkey& hotkey) const;  // 0 when no key carries its symbol
    unsigned modifier_mask(const Hotkey& hotkey) const;
    // Grabs the key in every lock combination; the X error code, 0 on success.
    int grab(const Grab& entry);
    void ungrab(const Grab& entry);
    unsigned lock_variants(size_t i) const;

    XDisplay display_;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<Grab> grabs_;
    unsigned num_lock_ = 0;
    unsigned alt_ = 0;
    unsigned super_ = 0;
};

}  // namespace quillet::x11
