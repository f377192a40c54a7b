/*
 * Keeps a window off the taskbar and pager through Qt's own xcb connection. The three atoms are
 * interned once and cached. keep_off_taskbar reads the window's map state and its current
 * _NET_WM_STATE, then works out which of the two hints are missing. It appends them to the
 * property of an unmapped window, or sends a _NET_WM_STATE client message to the root for a mapped
 * one. Without an X11 application, or when interning fails, it does nothing.
 */
#include "taskbar_hints.hpp"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <spdlog/spdlog.h>

namespace quillet::x11 {

namespace {

// EWMH values: action 1 adds the states, and source 1 marks a normal application.
constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourceApplication = 1;

// only_if_exists is 0, so the server creates the atom if needed. ATOM_NONE signals a failed reply.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

// Interning is tried again only while state_ is still NONE.
bool X11TaskbarHints::intern_atoms(xcb_connection_t* c) {
    if (state_ == XCB_ATOM_NONE) {
        state_ = intern(c, "_NET_WM_STATE");
        skip_taskbar_ = intern(c, "_NET_WM_STATE_SKIP_TASKBAR");
        skip_pager_ = intern(c, "_NET_WM_STATE_SKIP_PAGER");
    }
    return state_ != XCB_ATOM_NONE && skip_taskbar_ != XCB_ATOM_NONE && skip_pager_ != XCB_ATOM_NONE;
}

void X11TaskbarHints::keep_off_taskbar(std::uintptr_t native_window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !intern_atoms(c)) return;
    auto window = static_cast<xcb_window_t>(native_window);

    // Both requests are sent before either reply is awaited, so they share one round trip.
    auto attributes_cookie = xcb_get_window_attributes(c, window);
    // The length is counted in 32-bit units, so up to 1024 atoms are read.
    auto property_cookie = xcb_get_property(c, 0, window, state_, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, attributes_cookie, nullptr);
    xcb_get_property_reply_t* property = xcb_get_property_reply(c, property_cookie, nullptr);
    if (!attributes) {
        std::free(property);
        return;
    }
    bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);

    std::vector<xcb_atom_t> missing = {skip_taskbar_, skip_pager_};
    // Example: a property holding only SKIP_TASKBAR leaves SKIP_PAGER alone in missing. A property
    // with the wrong format or type counts as holding neither.
    if (property && property->format == 32 && property->type == XCB_ATOM_ATOM) {
        auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(property));
        int count = xcb_get_property_value_length(property) / 4;
        std::erase_if(missing, [&](xcb_atom_t a) { return std::find(held, held + count, a) != held + count; });
    }
    std::free(property);
    // When both hints are already present, nothing is sent and nothing is logged.
    if (missing.empty()) return;

    // APPEND keeps the states the window already has.
    if (!mapped) {
        // Before mapping, the window's own property is what the window manager reads.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, state_, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(missing.size()),
                            missing.data());
    } else {
        // Once mapped the property is the window manager's: ask it. One that does not keep them
        // (a Wayland compositor's XWayland window manager) drops them again each time.
        if (!told_dropped_) {
            spdlog::info("The window manager dropped the taskbar hints of a shown window; its taskbar may list it");
            told_dropped_ = true;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = state_;
        event.data.data32[0] = kNetWmStateAdd;
        event.data.data32[1] = skip_taskbar_;
        event.data.data32[2] = skip_pager_;
        event.data.data32[3] = kSourceApplication;
        // The substructure masks on the root are how EWMH asks the window manager to act on the
        // message.
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    // No reply is waited on for these requests, so the flush is what sends them.
    xcb_flush(c);
}

}  // namespace quillet::x11
