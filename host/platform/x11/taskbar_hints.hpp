#pragma once
// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER on Qt's own X
// connection, so that they reach the server after the window's creation.

#include <xcb/xcb.h>

#include "platform/taskbar_hints.hpp"

namespace quillet::x11 {

class X11TaskbarHints final : public TaskbarHints {
public:
    void keep_off_taskbar(std::uintptr_t native_window) override;

private:
    bool intern_atoms(xcb_connection_t* c);

    xcb_atom_t state_ = XCB_ATOM_NONE;
    xcb_atom_t skip_taskbar_ = XCB_ATOM_NONE;
    xcb_atom_t skip_pager_ = XCB_ATOM_NONE;
    bool told_dropped_ = false;  // the window manager's dropping the hints is logged once
};

}  // namespace quillet::x11
