#include "compositor_watch.hpp"

#include <QSocketNotifier>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

// After every Qt header: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#undef Status

namespace quillet::x11 {

X11CompositorWatch::X11CompositorWatch(bool xwayland) : xwayland_(xwayland) {
    Display* d = display_.get();
    if (!d) return;
    selection_ = XInternAtom(d, fmt::format("_NET_WM_CM_S{}", DefaultScreen(d)).c_str(), False);
}

bool X11CompositorWatch::owned() { return XGetSelectionOwner(display_.get(), selection_) != None; }

bool X11CompositorWatch::running() {
    if (xwayland_) return true;
    bool result = true;  // unknown: assume the usual desktop, so nothing changes
    {
        std::lock_guard lock(display_.mutex());
        if (display_.get()) result = owned();
    }
    // The round trip may have queued events without waking the socket notifier.
    if (notifier_) QMetaObject::invokeMethod(this, &X11CompositorWatch::drain, Qt::QueuedConnection);
    return result;
}

void X11CompositorWatch::watch(std::function<void(bool)> handler) {
    if (xwayland_) {
        spdlog::info("XWayland: the Wayland compositor blends every window; no still backdrop is needed");
        return;
    }
    std::lock_guard lock(display_.mutex());
    Display* d = display_.get();
    if (!d) return;
    int error_base = 0;
    int major = 5;
    int minor = 0;
    if (!XFixesQueryExtension(d, &fixes_event_base_, &error_base) || !XFixesQueryVersion(d, &major, &minor)) {
        spdlog::warn("The X server lacks XFixes; a compositing manager that starts or stops later goes unnoticed");
        return;
    }
    handler_ = std::move(handler);
    XFixesSelectSelectionInput(
        d, display_.root(), selection_,
        XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask | XFixesSelectionClientCloseNotifyMask);
    reported_ = owned();
    notifier_ = new QSocketNotifier(ConnectionNumber(d), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11CompositorWatch::drain);
    QMetaObject::invokeMethod(this, &X11CompositorWatch::drain, Qt::QueuedConnection);
}

void X11CompositorWatch::drain() {
    bool changed = false;
    bool now = reported_;
    {
        std::lock_guard lock(display_.mutex());
        Display* d = display_.get();
        if (!d) return;
        bool notified = false;
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            notified |= event.type == fixes_event_base_ + XFixesSelectionNotify;
        }
        // The owner as it is now, not as each event said: a quick stop and start reports nothing.
        if (notified) {
            now = owned();
            // That round trip may have queued events the socket notifier will not announce.
            QMetaObject::invokeMethod(this, &X11CompositorWatch::drain, Qt::QueuedConnection);
        }
        changed = now != reported_;
        reported_ = now;
    }
    if (changed && handler_) handler_(now);
}

}  // namespace quillet::x11
