#pragma once
#include <QObject>

#include "platform/compositor_watch.hpp"
#include "x_display.hpp"

class QSocketNotifier;

namespace quillet::x11 {

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
// XFixes reports every change of that selection's owner (set, owner window
// destroyed, owner client gone) on a private connection whose events are read
// on the event loop. Create on the event-loop thread. Under XWayland the Wayland
// compositor blends every window, whoever owns the selection (its X window
// manager may claim it only after Quillet started XWayland).
class X11CompositorWatch : public QObject, public CompositorWatch {
    Q_OBJECT
public:
    explicit X11CompositorWatch(bool xwayland);
    bool running() override;
    void watch(std::function<void(bool running)> handler) override;

private:
    // Whether the selection has an owner; called under the display's lock.
    bool owned();
    // Reads the pending events (on the event-loop thread) and reports a change of state.
    void drain();

    XDisplay display_;
    unsigned long selection_ = 0;
    int fixes_event_base_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void(bool)> handler_;
    bool reported_ = true;
    bool xwayland_;
};

}  // namespace quillet::x11
