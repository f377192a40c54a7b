/*
 * Holds back pointer input for a window that is not yet on screen. catch_for turns off Qt's
 * merging of moves and switches on the shared grab's catch_all, so presses, moves and releases
 * arrive as root-window events. nativeEventFilter passes each of those to take, which records it
 * in caught_ and keeps buttons_ up to date. Once the window is exposed or X reports it mapped, a
 * queued hand_over stops the deadline and drain replays the events through deliver as
 * QMouseEvents. When no button is held, finish restores merging and gives the grab back. A
 * single-shot deadline lets go if the window never comes.
 */
#include "pointer_catch.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <spdlog/spdlog.h>
#include <xcb/xcb.h>

namespace quillet::x11 {

namespace {

// A window that has not come by then is not coming: the pointer must not stay caught.
constexpr int kLongestCatchMs = 5000;

// take drops any press or release that maps to NoButton, so wheel steps never enter the catch or
// change buttons_.
Qt::MouseButton qt_button(uint8_t detail) {
    switch (detail) {
        case 1: return Qt::LeftButton;
        case 2: return Qt::MiddleButton;
        case 3: return Qt::RightButton;
        default: return Qt::NoButton;  // the wheel's steps and extra buttons
    }
}

// Only Shift, Control, Mod1 as Alt and Mod4 as Meta are translated; Lock, Mod2 and the other bits
// are ignored. For example, state 0x45 is Mod4|Control|Shift, which gives Meta|Control|Shift.
Qt::KeyboardModifiers qt_modifiers(uint16_t state) {
    Qt::KeyboardModifiers m;
    if (state & XCB_MOD_MASK_SHIFT) m |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL) m |= Qt::ControlModifier;
    if (state & XCB_MOD_MASK_1) m |= Qt::AltModifier;
    if (state & XCB_MOD_MASK_4) m |= Qt::MetaModifier;
    return m;
}

}  // namespace

// The deadline fires once, kLongestCatchMs after its latest start. The filter stays installed for
// the object's whole life.
X11PointerCatch::X11PointerCatch(std::shared_ptr<PointerGrab> grab, bool xwayland) : grab_(std::move(grab)), xwayland_(xwayland) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(kLongestCatchMs);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        spdlog::warn("The pointer was caught for a window that did not come: let go, with {} events dropped", caught_.size());
        let_go();
    });
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// The filter comes off first, so no native event reaches take while let_go gives back any grab
// still held and resets the state.
X11PointerCatch::~X11PointerCatch() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    let_go();
}

// The window is looked up by native id on every call instead of being kept as a pointer, so a
// window destroyed meanwhile gives nullptr. Windows without a platform handle are skipped, so
// winId never creates one.
QWindow* X11PointerCatch::target() const {
    if (!window_) return nullptr;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == window_) return w;
    return nullptr;
}

// A repeat catch for the window already being caught only restarts the deadline. If catch_all
// fails, the merging setting and window_ are put back and the grab's error is returned.
Status X11PointerCatch::catch_for(std::uintptr_t window) {
    if (xwayland_) return Error{"under XWayland the Wayland compositor hands presses to its own windows"};
    if (!grab_->connection()) return Error{"Not running on an X11 display"};
    if (catching_ && window_ == window) {
        deadline_.start();
        return ok_status();
    }
    let_go();
    window_ = static_cast<uint32_t>(window);
    QWindow* w = target();
    // A window that is already exposed will send no MapNotify, so the hand-over is queued below
    // instead.
    mapped_ = w && w->isExposed();
    compressed_ = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    if (auto grabbed = grab_->catch_all(true); !grabbed) {
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, compressed_);
        window_ = 0;
        return grabbed;
    }
    catching_ = true;
    spdlog::debug("Pointer caught for window {:#x}", window_);
    deadline_.start();
    if (mapped_) QMetaObject::invokeMethod(this, &X11PointerCatch::hand_over, Qt::QueuedConnection);
    return ok_status();
}

// caught_ is cleared before finish, so held-back events are dropped undelivered. Setting window_
// to 0 makes take ignore root events that arrive after the grab ends.
void X11PointerCatch::let_go() {
    caught_.clear();
    buttons_ = 0;
    finish();
    window_ = 0;
    mapped_ = false;
    handed_over_ = false;
}

// handed_over_ and window_ stay set here, so events that arrive after the grab is given back still
// reach the window through take.
void X11PointerCatch::finish() {
    if (!catching_) return;
    catching_ = false;
    deadline_.stop();
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, compressed_);
    discard(grab_->catch_all(false), "giving the grab back fails only with the connection, which the app's own calls then report");
}

bool X11PointerCatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking the high bit treats events sent with SendEvent like the server's own. A map notify
    // is never consumed, so Qt still sees it.
    switch (event->response_type & ~0x80) {
        case XCB_MAP_NOTIFY: {
            const auto* map = static_cast<const xcb_map_notify_event_t*>(message);
            if (catching_ && !mapped_ && map->window == window_) {
                mapped_ = true;
                // After Qt has taken the map in too.
                QMetaObject::invokeMethod(this, &X11PointerCatch::hand_over, Qt::QueuedConnection);
            }
            return false;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY: {
            // Press, release and motion share one layout. No window of the app asks for the root
            // window's: those come only from the catch, whether it still holds or has just let go.
            const auto* input = static_cast<const xcb_button_press_event_t*>(message);
            if (input->event != grab_->root()) return false;
            take(message);
            return true;
        }
        default: return false;
    }
}

// buttons_ is updated before the window_ check. For example, press left, press right, then release
// left leaves buttons_ at Right, so drain does not finish until the right button comes up.
void X11PointerCatch::take(const void* message) {
    const auto* input = static_cast<const xcb_button_press_event_t*>(message);
    const uint8_t kind = input->response_type & ~0x80;
    Qt::MouseButton button = Qt::NoButton;
    QEvent::Type type = QEvent::MouseMove;
    if (kind != XCB_MOTION_NOTIFY) {
        button = qt_button(input->detail);
        if (button == Qt::NoButton) return;
        type = kind == XCB_BUTTON_PRESS ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
        buttons_ = type == QEvent::MouseButtonPress ? buttons_ | button : buttons_ & ~button;
    }
    if (!window_) return;  // let go of: dropped
    caught_.push_back({type, QPoint(input->root_x, input->root_y), button, buttons_, input->state, input->time});
    // After the hand-over, each new event is delivered at once.
    if (handed_over_) drain();
}

void X11PointerCatch::hand_over() {
    // Both catch_for and a MapNotify can queue this call; the guards make any run after the first,
    // or after the catch has ended, do nothing.
    if (!catching_ || !mapped_ || handed_over_) return;
    handed_over_ = true;
    deadline_.stop();  // the window is there: a stroke under way may take its time
    spdlog::debug("Pointer catch: the window came, {} events caught before it, the button {}", caught_.size(), buttons_ ? "down" : "up");
    drain();
}

void X11PointerCatch::drain() {
    // A nested call from take returns here. The outer loop indexes by position and rereads the
    // size on each round, so it reaches the appended event even if push_back reallocated.
    if (draining_) return;
    draining_ = true;
    // Delivering can run the event loop, which may catch more: those go after, in order.
    for (size_t i = 0; i < caught_.size(); ++i) deliver(caught_[i]);
    caught_.clear();
    draining_ = false;
    // Reached with no button held either when nothing was pressed or once the last release has
    // been delivered.
    if (!buttons_) finish();
}

void X11PointerCatch::deliver(const Caught& c) {
    QWindow* w = target();
    if (!w) return;
    // X positions are physical pixels; Qt's global positions keep the screen's corner and divide the rest by its scale.
    const QPointF origin = w->screen() ? QPointF(w->screen()->geometry().topLeft()) : QPointF();
    // Example: on a screen at (1920,0) with scale 2, root point (2920,400) gives
    // (1920,0)+(1000,400)/2 = (2420,200).
    const QPointF global = origin + (QPointF(c.root) - origin) / w->devicePixelRatio();
    const QPointF local = w->mapFromGlobal(global);
    QMouseEvent event(static_cast<QEvent::Type>(c.type), local, local, global, static_cast<Qt::MouseButton>(c.button),
                      Qt::MouseButtons(c.buttons), qt_modifiers(c.state));
    event.setTimestamp(c.time);
    QCoreApplication::sendEvent(w, &event);
}

}  // namespace quillet::x11
