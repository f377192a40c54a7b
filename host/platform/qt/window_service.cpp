/*
 * Carries out window requests on the app's Qt web windows, finding each window by label in the
 * registry; an unknown label makes each request do nothing or answer empty. Positions and sizes
 * come in physical pixels and are turned into Qt's logical pixels through the screen that holds
 * the point, or the window's own screen. Focus, close, reload and scale changes reach the one
 * event handler through report, and events are dropped while no handler is set. create must run
 * before the other requests: it makes the native window and starts the watches that the signals
 * depend on.
 */
#include "window_service.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

namespace quillet {

namespace {

// The window system's largest window extent (X11 sizes are 16-bit, positions signed 16-bit).
constexpr int kMaxExtent = 32767;

QString qlabel(std::string_view label) { return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())); }

// The screen's rectangle in physical pixels: Qt keeps a screen's top-left in
// physical coordinates and divides only the size by the scale.
QRect physical_rect(const QScreen* screen) {
    // With a top-left of (1920, 0), a logical size of 1280x720 and a scale of 2, this gives (1920,
    // 0) and 2560x1440.
    QRect g = screen->geometry();
    double dpr = screen->devicePixelRatio();
    return {g.topLeft(), QSize(static_cast<int>(std::lround(g.width() * dpr)), static_cast<int>(std::lround(g.height() * dpr)))};
}

// A point off every screen falls back to the primary screen.
QScreen* screen_at_physical(QPoint p) {
    for (auto* screen : QGuiApplication::screens())
        if (physical_rect(screen).contains(p)) return screen;
    return QGuiApplication::primaryScreen();
}

// Only the offset from the screen's top-left is scaled: on a screen at (1920, 0) with scale 2, the
// physical point (2920, 400) becomes (1920 + 500, 0 + 200) = (2420, 200).
QPoint to_logical(QPoint p, const QScreen* screen) {
    QPoint origin = screen->geometry().topLeft();
    double dpr = screen->devicePixelRatio();
    return origin +
           QPoint(static_cast<int>(std::lround((p.x() - origin.x()) / dpr)), static_cast<int>(std::lround((p.y() - origin.y()) / dpr)));
}

// The inverse of the step above: the offset from the screen's top-left is multiplied by the scale.
QPoint to_physical(QPoint p, const QScreen* screen) {
    QPoint origin = screen->geometry().topLeft();
    double dpr = screen->devicePixelRatio();
    return origin +
           QPoint(static_cast<int>(std::lround((p.x() - origin.x()) * dpr)), static_cast<int>(std::lround((p.y() - origin.y()) * dpr)));
}

bool bypasses_window_manager(const QWidget* w) { return w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint); }

// Keeps a requested point within the signed 16-bit range before it is converted.
int clamp_coordinate(int32_t v) { return std::clamp<int32_t>(v, -kMaxExtent, kMaxExtent); }
// A zero extent becomes 1 and anything over 32767 becomes 32767.
int clamp_extent(uint32_t v) { return static_cast<int>(std::clamp<uint32_t>(v, 1, kMaxExtent)); }

// The max keeps a tiny extent from rounding to nothing: 1 physical pixel at scale 2.5 is
// lround(0.4) = 0, raised to 1.
QSize to_logical(PhysicalSize size, const QScreen* screen) {
    double dpr = screen->devicePixelRatio();
    return {std::max(1, static_cast<int>(std::lround(clamp_extent(size.width) / dpr))),
            std::max(1, static_cast<int>(std::lround(clamp_extent(size.height) / dpr)))};
}

// Changes one window flag without re-creating the native window (which
// QWidget::setWindowFlags would do, hiding it).
void set_window_flag(QWidget* w, Qt::WindowType flag, bool on) {
    Qt::WindowFlags flags = w->windowFlags();
    flags.setFlag(flag, on);
    // Nothing to do when the flag already has the wanted state.
    if (flags == w->windowFlags()) return;
    w->overrideWindowFlags(flags);
    // Without a native window yet, only the widget's flags change, and they take effect when it is
    // made.
    if (auto* handle = w->windowHandle()) handle->setFlags(flags);
}

}  // namespace

QtWindowService::QtWindowService(WindowRegistry& registry, TaskbarHints& hints, NativeWindows& native, PointerCatch* pointer_catch)
    : registry_(registry), hints_(hints), native_(native), pointer_catch_(pointer_catch) {
    // Watches every focus change in the app, so that a focused window that hides can be noticed.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &QtWindowService::focus_moved);
}

WebWindow* QtWindowService::find(std::string_view label) const { return registry_.find(qlabel(label)); }

QString QtWindowService::owner_label(const QWindow* window) const {
    // Walks up through transient parents first, then ordinary parents, so a dialog over a web
    // window reports that window's label; a null window gives an empty label.
    for (const QWindow* w = window; w; w = w->transientParent() ? w->transientParent() : w->parent())
        if (auto* web = registry_.find(w)) return web->label();
    return {};
}

void QtWindowService::focus_moved(QWindow* now) {
    // Only the current focus window is watched: each move drops the watch on the one before.
    disconnect(focus_hidden_);
    QString owner = owner_label(now);
    if (owner.isEmpty()) return;
    // Hidden or closed while it has the focus, a window gives it up, and the window system hands
    // it to whatever it picks: often another application. (Qt reports no focus change when the
    // window is destroyed with it.)
    focus_hidden_ = connect(now, &QWindow::visibleChanged, this, [this, now, owner](bool visible) {
        // Checks the focus window again, so a window that lost the focus before it hid reports
        // nothing.
        if (!visible && QGuiApplication::focusWindow() == now) report(owner, WindowEvent::FocusReleased);
    });
}

bool QtWindowService::exists(std::string_view label) const { return find(label) != nullptr; }

Status QtWindowService::create(const WindowDefinition& definition) {
    // An existing label succeeds without applying the new definition.
    if (exists(definition.label)) return ok_status();
    WebWindowOptions options;
    options.label = QString::fromStdString(definition.label);
    options.page = QString::fromStdString(definition.page);
    options.title = QString::fromStdString(definition.title);
    options.title_from_page = definition.title_from_page;
    options.logical_size =
        QSize(static_cast<int>(std::lround(definition.logical_width)), static_cast<int>(std::lround(definition.logical_height)));
    options.transparent = definition.transparent;
    // A transparent window is always frameless and kept off the taskbar too.
    options.frameless = definition.transparent;
    options.skip_taskbar = definition.transparent;
    options.always_on_top = definition.always_on_top;
    options.hide_on_close = definition.hide_on_close;
    options.takes_focus = definition.takes_focus;
    // Only transparent windows bypass the window manager, and only where the native layer says
    // topmost windows need it.
    options.bypass_window_manager = definition.transparent && native_.topmost_bypasses_window_manager();
    options.logical_minimum_size =
        QSize(static_cast<int>(std::lround(definition.min_logical_width)), static_cast<int>(std::lround(definition.min_logical_height)));
    auto* window = registry_.create(options);
    if (!window) return Error{"the window could not be created"};
    // Showing never takes the focus away from where the user is; focus is given explicitly.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->winId();  // the native window exists from now on, so flags can change while it is shown
    // Runs after winId, since keep_hints does nothing without a native window.
    keep_hints(window);
    // watch needs the window handle that winId made, so this order matters.
    watch(window);
    return ok_status();
}

void QtWindowService::watch(WebWindow* window) {
    window->installEventFilter(this);
    QWindow* handle = window->windowHandle();
    QString label = window->label();
    // A window that is shown again has its taskbar hints set once more.
    connect(handle, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (visible) keep_hints(window);
    });
    connect(handle, &QWindow::activeChanged, this,
            [this, handle, label] { report(label, handle->isActive() ? WindowEvent::FocusGained : WindowEvent::FocusLost); });
    // A reload or a renderer that ended takes the view's state with it.
    QWebEnginePage* page = window->view()->page();
    connect(page, &QWebEnginePage::loadStarted, this, [this, label] { report(label, WindowEvent::ViewRestarted); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, label](QWebEnginePage::RenderProcessTerminationStatus, int) { report(label, WindowEvent::ViewRestarted); });
    // Shared so the lambda can remember the last scale between calls; a screen change with the
    // same scale reports nothing.
    auto last_scale = std::make_shared<double>(handle->devicePixelRatio());
    connect(handle, &QWindow::screenChanged, this, [this, handle, label, last_scale](QScreen*) {
        double scale = handle->devicePixelRatio();
        if (scale == *last_scale) return;
        *last_scale = scale;
        report(label, WindowEvent::ScaleChanged);
    });
}

bool QtWindowService::eventFilter(QObject* watched, QEvent* event) {
    // The window hides itself on a close request; the handler decides what else follows.
    if (event->type() == QEvent::Close)
        if (auto* window = qobject_cast<WebWindow*>(watched)) report(window->label(), WindowEvent::CloseRequested);
    // Returning false lets the close event go on to the window itself after it is reported.
    return false;
}

void QtWindowService::keep_hints(QWidget* window) {
    // Only tool windows get the hints, and only once a native window exists, since calling winId
    // without one would make it.
    if (window->windowType() == Qt::Tool && window->windowHandle()) hints_.keep_off_taskbar(window->winId());
}

void QtWindowService::report(const QString& label, WindowEvent event) {
    if (!handler_) return;
    // The UTF-8 bytes live until the handler returns; the view passed to it is valid only during
    // the call.
    QByteArray utf8 = label.toUtf8();
    handler_(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), event);
}

void QtWindowService::set_event_handler(std::function<void(std::string_view, WindowEvent)> handler) { handler_ = std::move(handler); }

void QtWindowService::show(std::string_view label) {
    if (auto* w = find(label)) w->show();
}

void QtWindowService::catch_pointer_for(std::string_view label) {
    auto* w = find(label);
    if (!pointer_catch_ || !w || !w->windowHandle()) return;
    auto caught = pointer_catch_->catch_for(w->winId());
    // A failed catch is only logged, at debug level.
    if (!caught) spdlog::debug("No pointer catch for the {} window: {}", label, caught.error());
}

void QtWindowService::release_caught_pointer() {
    if (pointer_catch_) pointer_catch_->let_go();
}

void QtWindowService::hide(std::string_view label) {
    if (auto* w = find(label)) w->hide();
}

void QtWindowService::focus(std::string_view label) {
    auto* w = find(label);
    if (!w) return;
    w->activateWindow();
    // A window that bypasses the window manager gets no focus from it, so the keyboard is taken
    // natively, and only while it is shown.
    if (w->isVisible() && bypasses_window_manager(w)) native_.take_keyboard(w->winId());
}

void QtWindowService::bring_to_front(std::string_view label) {
    auto* w = find(label);
    if (!w) return;
    // A minimized window is restored first, so the show and raise that follow take effect.
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

void QtWindowService::set_always_on_top(std::string_view label, bool on) {
    auto* w = find(label);
    if (!w) return;
    set_window_flag(w, Qt::WindowStaysOnTopHint, on);
    keep_hints(w);
    // Turning the flag off leaves the window where it is in the stacking order.
    if (on && w->isVisible()) w->raise();
}

void QtWindowService::set_ignore_cursor_events(std::string_view label, bool ignore) {
    auto* w = find(label);
    if (!w) return;
    set_window_flag(w, Qt::WindowTransparentForInput, ignore);
    keep_hints(w);
    // A window the pointer passes through leaves the keys to the window beneath too.
    if (ignore && bypasses_window_manager(w)) native_.release_keyboard();
}

void QtWindowService::set_position(std::string_view label, PhysicalPoint position) {
    auto* w = find(label);
    if (!w) return;
    // The point is clamped first, and the screen is chosen by the clamped physical point.
    QPoint p(clamp_coordinate(position.x), clamp_coordinate(position.y));
    w->move(to_logical(p, screen_at_physical(p)));
}

void QtWindowService::set_size(std::string_view label, PhysicalSize size) {
    auto* w = find(label);
    if (!w) return;
    // The size is converted with the scale of the window's current screen, not of any screen it
    // may move to.
    w->resize(to_logical(size, w->screen()));
}

void QtWindowService::place_topmost(std::string_view label, PhysicalRect rect) {
    auto* w = find(label);
    if (!w) return;
    set_window_flag(w, Qt::WindowStaysOnTopHint, true);
    keep_hints(w);
    // One native move-size-raise where the system has it (Qt follows the window's new geometry);
    // otherwise Qt's own geometry request and raise.
    if (w->windowHandle() && native_.place_topmost(w->winId(), rect)) return;
    QPoint p(clamp_coordinate(rect.x), clamp_coordinate(rect.y));
    const QScreen* screen = screen_at_physical(p);
    // The position and the size are both converted through the screen that holds the rect's
    // top-left.
    w->setGeometry(QRect(to_logical(p, screen), to_logical(PhysicalSize{rect.width, rect.height}, screen)));
    if (w->isVisible()) w->raise();
}

void QtWindowService::raise_topmost(std::string_view label) {
    auto* w = find(label);
    if (!w || !w->isVisible()) return;
    // A hidden window is not raised; Qt's own raise is used where the native one fails.
    if (!native_.raise_topmost(w->winId())) w->raise();
}

bool QtWindowService::set_excluded_from_capture(std::string_view label, bool excluded) {
    auto* w = find(label);
    // False when the label is unknown, the native window is not made yet, or the native call
    // fails.
    return w && w->windowHandle() && native_.exclude_from_capture(w->winId(), excluded);
}

void QtWindowService::set_transparent_background(std::string_view label) {
    auto* w = find(label);
    if (!w) return;
    w->view()->page()->setBackgroundColor(Qt::transparent);
    // The page background turns transparent at once; blending with the desktop needs the native
    // window.
    if (w->windowHandle()) native_.blend_with_desktop(w->winId());
}

void QtWindowService::set_backdrop(std::string_view label, RasterImage image) {
    if (auto* w = find(label)) w->set_backdrop(std::move(image));
}

void QtWindowService::clear_backdrop(std::string_view label) {
    if (auto* w = find(label)) w->clear_backdrop();
}

std::optional<double> QtWindowService::scale_factor(std::string_view label) const {
    auto* w = find(label);
    if (!w || !w->windowHandle()) return std::nullopt;
    return w->windowHandle()->devicePixelRatio();
}

std::optional<PhysicalPoint> QtWindowService::outer_position(std::string_view label) const {
    auto* w = find(label);
    if (!w || !w->screen()) return std::nullopt;
    // The frame geometry includes the window manager's frame, so this is the outer top-left.
    QPoint p = to_physical(w->frameGeometry().topLeft(), w->screen());
    return PhysicalPoint{p.x(), p.y()};
}

std::optional<PhysicalSize> QtWindowService::outer_size(std::string_view label) const {
    auto* w = find(label);
    if (!w || !w->screen()) return std::nullopt;
    double dpr = w->screen()->devicePixelRatio();
    QSize s = w->frameGeometry().size();
    // The logical frame size is scaled and rounded: 401 logical pixels at scale 1.5 gives
    // lround(601.5) = 602.
    return PhysicalSize{static_cast<uint32_t>(std::lround(s.width() * dpr)), static_cast<uint32_t>(std::lround(s.height() * dpr))};
}

std::optional<ScaledMonitor> QtWindowService::current_monitor(std::string_view label) const {
    auto* w = find(label);
    if (!w || !w->screen()) return std::nullopt;
    QRect r = physical_rect(w->screen());
    // The screen's rectangle in physical pixels, with its scale alongside.
    return ScaledMonitor{{r.x(), r.y(), static_cast<uint32_t>(r.width()), static_cast<uint32_t>(r.height())},
                         w->screen()->devicePixelRatio()};
}

std::optional<bool> QtWindowService::is_visible(std::string_view label) const {
    auto* w = find(label);
    if (!w) return std::nullopt;
    // An empty answer tells an unknown label apart from a hidden window.
    return w->isVisible();
}

std::optional<bool> QtWindowService::is_focused(std::string_view label) const {
    auto* w = find(label);
    if (!w || !w->windowHandle()) return std::nullopt;
    // Empty for an unknown label or a window with no native window yet; otherwise whether it is
    // the active window.
    return w->windowHandle()->isActive();
}

}  // namespace quillet
