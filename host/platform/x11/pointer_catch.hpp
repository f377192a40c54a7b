#pragma once
// Catches the pointer for a window on its way to the screen. Qt's QWidget::show
// of the overlay can take a tenth of a second on a busy machine, and until X
// maps the window a press would reach the window beneath. So before the show
// the app's pointer grab (PointerGrab, asynchronous, on Qt's connection) takes
// every press, move and release to the root window; this filter keeps them,
// with their positions and times, off Qt's own handling. Once X reports the
// window mapped, they reach it in order as ordinary Qt mouse events (so the web
// view and the live-ink layer watching it see the whole stroke), and so does
// everything up to the release; then the pointer goes free. Without a press by
// the map the pointer goes free at once. While catching, Qt's merging of queued
// moves is off, so a stroke held back by a slow show keeps every sample.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <memory>
#include <vector>

#include "platform/pointer_catch.hpp"
#include "pointer_grab.hpp"

class QWindow;

namespace quillet::x11 {

class X11PointerCatch final : public QObject, public PointerCatch, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Under XWayland the Wayland compositor hands presses to its own windows: every catch fails.
    X11PointerCatch(std::shared_ptr<PointerGrab> grab, bool xwayland);
    ~X11PointerCatch() override;

    Status catch_for(std::uintptr_t window) override;
    void let_go() override;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    struct Caught {
        int type;  // QEvent::Type
        QPoint root;
        int button;   // Qt::MouseButton
        int buttons;  // Qt::MouseButtons held once it happened
        uint16_t state;
        uint32_t time;
    };

    // Keeps one press, move or release of the root window (what only the catch brings).
    void take(const void* event);
    // The window is on the screen: what was caught goes to it; with no press, the pointer goes free.
    void hand_over();
    // Delivers what was caught in order, and what is caught while it does.
    void drain();
    void deliver(const Caught& c);
    // Stops catching: the grab goes back to the confinement alone, or ends.
    void finish();
    QWindow* target() const;

    std::shared_ptr<PointerGrab> grab_;
    bool xwayland_;
    uint32_t window_ = 0;
    bool catching_ = false;
    bool mapped_ = false;       // X has reported the window mapped since the catch began
    bool handed_over_ = false;  // what comes now goes to the window at once
    bool draining_ = false;
    int buttons_ = 0;  // Qt::MouseButtons held down in what was caught
    std::vector<Caught> caught_;
    QTimer deadline_;
    bool compressed_ = true;  // Qt's merging of queued moves before the catch
};

}  // namespace quillet::x11
