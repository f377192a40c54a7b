/*
 * Registers global hotkeys as passive grabs on the root window, four per combination so Caps Lock
 * and Num Lock do not matter. Key events are read from the private connection by drain, which runs
 * when the socket notifier fires or when it is queued after a sync. Each Grab records the key code
 * and modifier bits it was grabbed with, its handler, and whether it is held, so a hold yields one
 * Pressed and one Released. A MappingNotify makes drain ungrab everything, reread the modifier
 * bits and grab each hotkey again. The display and grabs_ are used only under the display's mutex,
 * and handlers run after it is released.
 */
#include "global_hotkeys.hpp"

#include <QSocketNotifier>
#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/hotkey_text.hpp"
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
    // Searches the eight modifier rows, each max_keypermod key codes wide. For example, Num_Lock
    // found in row 4 gives 1 << 4, which is Mod2Mask.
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
    Bool supported = False;
    // A held key then sends repeated presses without releases in between.
    XkbSetDetectableAutoRepeat(d, True, &supported);
    read_modifier_masks();
    XFlush(d);
    // drain runs when data arrives on the connection's socket. Events that Xlib has already read
    // into its queue do not wake the notifier, which is why drain is also queued by hand.
    notifier_ = new QSocketNotifier(ConnectionNumber(d), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11GlobalHotkeys::drain);
}

void X11GlobalHotkeys::read_modifier_masks() {
    Display* d = display_.get();
    num_lock_ = 0;
    // These defaults stand when the server's modifier map has no Alt_L or Super_L. num_lock_ stays
    // 0 when Num_Lock is unmapped.
    alt_ = Mod1Mask;
    super_ = Mod4Mask;
    if (XModifierKeymap* map = XGetModifierMapping(d)) {
        num_lock_ = modifier_mask_of(d, map, XK_Num_Lock);
        if (unsigned alt = modifier_mask_of(d, map, XK_Alt_L)) alt_ = alt;
        if (unsigned super = modifier_mask_of(d, map, XK_Super_L)) super_ = super;
        XFreeModifiermap(map);
    }
}

X11GlobalHotkeys::~X11GlobalHotkeys() { discard(unregister_all(), "the keys are released as the process ends"); }

unsigned X11GlobalHotkeys::lock_variants(size_t i) const {
    // Valid for i from 0 to 3. With Num Lock on Mod2, the variants are 0, LockMask, Mod2Mask and
    // both together. With num_lock_ 0, the same two masks repeat.
    const std::array<unsigned, 4> variants{0u, LockMask, num_lock_, LockMask | num_lock_};
    return variants[i];
}

void X11GlobalHotkeys::ungrab(const Grab& entry) {
    if (!entry.keycode) return;  // not grabbed (key code 0 would mean every key)
    for (size_t i = 0; i < 4; ++i) XUngrabKey(display_.get(), entry.keycode, entry.modifiers | lock_variants(i), display_.root());
}

Status X11GlobalHotkeys::unregister_all() {
    std::lock_guard lock(display_.mutex());
    if (!display_.get()) return Error{"Cannot open the X display"};
    for (const auto& grab : grabs_) ungrab(grab);
    grabs_.clear();
    // The ungrabs are asynchronous, so any error they cause is collected only by this sync.
    if (int error = display_.sync_and_take_error()) return Error{fmt::format("X error {} while releasing the keys", error)};
    return ok_status();
}

int X11GlobalHotkeys::keycode_of(const Hotkey& hotkey) const {
    KeySym sym = keysym_for(hotkey.key);
    return sym == NoSymbol ? 0 : XKeysymToKeycode(display_.get(), sym);
}

unsigned X11GlobalHotkeys::modifier_mask(const Hotkey& hotkey) const {
    unsigned modifiers = 0;
    // Alt and Super use whatever bits the keymap gives Alt_L and Super_L, because those bits
    // differ between servers. Control and Shift have fixed bits.
    if (hotkey.modifiers & modifier::kCtrl) modifiers |= ControlMask;
    if (hotkey.modifiers & modifier::kShift) modifiers |= ShiftMask;
    if (hotkey.modifiers & modifier::kAlt) modifiers |= alt_;
    if (hotkey.modifiers & modifier::kSuper) modifiers |= super_;
    return modifiers;
}

int X11GlobalHotkeys::grab(const Grab& entry) {
    // This first sync discards any earlier error, so the error taken after the grabs belongs to
    // them alone.
    display_.sync_and_take_error();
    for (size_t i = 0; i < 4; ++i)
        XGrabKey(display_.get(), entry.keycode, entry.modifiers | lock_variants(i), display_.root(), True, GrabModeAsync, GrabModeAsync);
    int error = display_.sync_and_take_error();
    // If any of the four variants fails, all four are undone, so a hotkey is grabbed in every lock
    // state or in none. The second sync discards errors from ungrabbing variants that were never
    // taken.
    if (error) {
        ungrab(entry);
        display_.sync_and_take_error();
    }
    return error;
}

Status X11GlobalHotkeys::register_hotkey(const Hotkey& hotkey, const HotkeyPurpose&, std::function<void(KeyState)> handler) {
    {
        std::lock_guard lock(display_.mutex());
        if (!display_.get()) return Error{"Cannot open the X display"};
        int keycode = keycode_of(hotkey);
        if (!keycode) return Error{fmt::format("The key {} is not on this keyboard", key_name(hotkey.key))};
        unsigned modifiers = modifier_mask(hotkey);
        // The same key code and bits make the same X grab, even for two Hotkey values whose keys
        // land on one key code.
        bool taken_here =
            std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.keycode == keycode && g.modifiers == modifiers; });
        if (taken_here) return Error{"The key combination is already registered"};

        Grab entry{hotkey, keycode, modifiers, std::move(handler)};
        if (int error = grab(entry)) {
            // X reports BadAccess when another client already holds a grab on that combination.
            if (error == BadAccess) return Error{"The key combination is taken by another program"};
            return Error{fmt::format("X error {} while grabbing the key combination", error)};
        }
        grabs_.push_back(std::move(entry));
    }
    // Syncing may have queued events without waking the socket notifier.
    QMetaObject::invokeMethod(this, &X11GlobalHotkeys::drain, Qt::QueuedConnection);
    return ok_status();
}

void X11GlobalHotkeys::follow_keyboard_mapping() {
    // Released with the lock bits they were taken with, before those are read anew.
    for (const auto& entry : grabs_) ungrab(entry);
    read_modifier_masks();
    for (auto& entry : grabs_) {
        entry.keycode = keycode_of(entry.hotkey);
        entry.modifiers = modifier_mask(entry.hotkey);
        // Cleared because a release now comes on the new key code, if at all. If down stayed set,
        // the next press would be ignored.
        entry.down = false;
        if (!entry.keycode) {
            spdlog::warn("Hotkey {} is not on the new keyboard layout", key_name(entry.hotkey.key));
            continue;
        }
        if (int error = grab(entry)) {
            spdlog::warn("Hotkey {} could not be taken again after a keyboard change (X error {})", key_name(entry.hotkey.key), error);
            // Key code 0 marks the hotkey as not grabbed. ungrab then skips it, and drain never
            // matches it, since real key codes are never 0.
            entry.keycode = 0;
        }
    }
    spdlog::debug("Hotkeys follow the new keyboard mapping");
}

void X11GlobalHotkeys::drain() {
    std::vector<std::pair<std::function<void(KeyState)>, KeyState>> calls;
    {
        std::lock_guard lock(display_.mutex());
        Display* d = display_.get();
        if (!d) return;
        // Only these bits are compared. With Ctrl+Shift+K, a state of
        // ControlMask|ShiftMask|LockMask masks to ControlMask|ShiftMask and matches the grab.
        const unsigned relevant = ControlMask | ShiftMask | alt_ | super_;
        bool mapping_changed = false;
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == MappingNotify) {
                // A new layout or modifier map: the keys that carry our symbols may have moved.
                XRefreshKeyboardMapping(&event.xmapping);
                // However many notifications arrive, the mapping is followed once, after all
                // pending events are read.
                mapping_changed = true;
                continue;
            }
            if (event.type != KeyPress && event.type != KeyRelease) continue;
            const XKeyEvent& key = event.xkey;
            for (auto& entry : grabs_) {
                if (static_cast<int>(key.keycode) != entry.keycode) continue;
                // While down is set, repeated presses of the hold are ignored.
                if (event.type == KeyPress && !entry.down && (key.state & relevant) == entry.modifiers) {
                    entry.down = true;
                    calls.emplace_back(entry.handler, KeyState::Pressed);
                } else if (event.type == KeyRelease && entry.down) {
                    // Matched by key alone: the modifiers may already be up.
                    entry.down = false;
                    calls.emplace_back(entry.handler, KeyState::Released);
                }
            }
        }
        if (mapping_changed) {
            // This runs after the event loop but still under the lock, because
            // follow_keyboard_mapping uses the display and grabs_ without taking it.
            follow_keyboard_mapping();
            // Its syncs may have queued events without waking the socket notifier.
            QMetaObject::invokeMethod(this, &X11GlobalHotkeys::drain, Qt::QueuedConnection);
        }
    }
    // The handlers are copies called outside the lock, so a handler may register or unregister
    // hotkeys.
    for (auto& [handler, state] : calls) handler(state);
}

}  // namespace quillet::x11
