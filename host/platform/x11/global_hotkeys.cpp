#include "global_hotkeys.hpp"

#include <QSocketNotifier>
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "key_symbols.hpp"

// After every Qt header: Xlib's macros would clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Status

namespace quillet::x11 {

namespace {

// The modifier bit that a key (such as Num_Lock or Super_L) sets, or 0.
unsigned modifier_mask_of(Display* d, XModifierKeymap* map, KeySym sym) {
    KeyCode code = XKeysymToKeycode(d, sym);
    if (!code) return 0;
    for (int mod = 0; mod < 8; ++mod)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[mod * map->max_keypermod + k] == code) return 1u << mod;
    return 0;
}

}  // namespace

X11GlobalHotkeys::X11GlobalHotkeys() {
    Display* d = display_.get();
    if (!d) return;
    alt_ = Mod1Mask;
    super_ = Mod4Mask;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d, True, &supported);
    if (XModifierKeymap* map = XGetModifierMapping(d)) {
        num_lock_ = modifier_mask_of(d, map, XK_Num_Lock);
        if (unsigned alt = modifier_mask_of(d, map, XK_Alt_L)) alt_ = alt;
        if (unsigned super = modifier_mask_of(d, map, XK_Super_L)) super_ = super;
        XFreeModifiermap(map);
    }
    XFlush(d);
    notifier_ = new QSocketNotifier(ConnectionNumber(d), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11GlobalHotkeys::drain);
}

X11GlobalHotkeys::~X11GlobalHotkeys() { unregister_all(); }

unsigned X11GlobalHotkeys::lock_variants(size_t i) const {
    const std::array<unsigned, 4> variants{0u, LockMask, num_lock_, LockMask | num_lock_};
    return variants[i];
}

void X11GlobalHotkeys::ungrab(const Grab& grab) {
    for (size_t i = 0; i < 4; ++i)
        XUngrabKey(display_.get(), grab.keycode, grab.modifiers | lock_variants(i), display_.root());
}

Status X11GlobalHotkeys::unregister_all() {
    std::lock_guard lock(display_.mutex());
    if (!display_.get()) return Error{"Cannot open the X display"};
    for (const auto& grab : grabs_) ungrab(grab);
    grabs_.clear();
    if (int error = display_.sync_and_take_error()) return Error{fmt::format("X error {} while releasing the keys", error)};
    return ok_status();
}

Status X11GlobalHotkeys::register_hotkey(const Hotkey& hotkey, std::function<void(KeyState)> handler) {
    {
        std::lock_guard lock(display_.mutex());
        Display* d = display_.get();
        if (!d) return Error{"Cannot open the X display"};
        KeySym sym = keysym_for(hotkey.key);
        int keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
        if (!keycode) return Error{fmt::format("The key {} is not on this keyboard", key_name(hotkey.key))};
        unsigned modifiers = 0;
        if (hotkey.modifiers & modifier::kCtrl) modifiers |= ControlMask;
        if (hotkey.modifiers & modifier::kShift) modifiers |= ShiftMask;
        if (hotkey.modifiers & modifier::kAlt) modifiers |= alt_;
        if (hotkey.modifiers & modifier::kSuper) modifiers |= super_;
        bool taken_here = std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) {
            return g.keycode == keycode && g.modifiers == modifiers;
        });
        if (taken_here) return Error{"The key combination is already registered"};

        Grab grab{hotkey, keycode, modifiers, std::move(handler)};
        display_.sync_and_take_error();
        for (size_t i = 0; i < 4; ++i)
            XGrabKey(d, keycode, modifiers | lock_variants(i), display_.root(), True, GrabModeAsync, GrabModeAsync);
        if (int error = display_.sync_and_take_error()) {
            ungrab(grab);
            display_.sync_and_take_error();
            if (error == BadAccess) return Error{"The key combination is taken by another program"};
            return Error{fmt::format("X error {} while grabbing the key combination", error)};
        }
        grabs_.push_back(std::move(grab));
    }
    // Syncing may have queued events without waking the socket notifier.
    QMetaObject::invokeMethod(this, &X11GlobalHotkeys::drain, Qt::QueuedConnection);
    return ok_status();
}

void X11GlobalHotkeys::drain() {
    std::vector<std::pair<std::function<void(KeyState)>, KeyState>> calls;
    {
        std::lock_guard lock(display_.mutex());
        Display* d = display_.get();
        if (!d) return;
        const unsigned relevant = ControlMask | ShiftMask | alt_ | super_;
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type != KeyPress && event.type != KeyRelease) continue;
            const XKeyEvent& key = event.xkey;
            for (auto& grab : grabs_) {
                if (static_cast<int>(key.keycode) != grab.keycode) continue;
                if (event.type == KeyPress && !grab.down && (key.state & relevant) == grab.modifiers) {
                    grab.down = true;
                    calls.emplace_back(grab.handler, KeyState::Pressed);
                } else if (event.type == KeyRelease && grab.down) {
                    // Matched by key alone: the modifiers may already be up.
                    grab.down = false;
                    calls.emplace_back(grab.handler, KeyState::Released);
                }
            }
        }
    }
    for (auto& [handler, state] : calls) handler(state);
}

}  // namespace quillet::x11
