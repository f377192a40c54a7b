#include "live_ink_layer.hpp"

#include <QChildEvent>
#include <QCursor>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QTimer>

namespace quillet {

namespace {

// Longest wait for the view's next paint before finished traces go anyway
// (an idle view has already shown its last frame).
constexpr int kClearFallbackMs = 100;

// A press with one of these draws a shape or drags instead of inking.
constexpr Qt::KeyboardModifiers kShapeModifiers = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;

// Only a mouse draws uniform ink; a stylus's ink follows its pressure.
bool from_mouse(const QMouseEvent* e) {
    auto type = e->device() ? e->device()->type() : QInputDevice::DeviceType::Mouse;
    return type == QInputDevice::DeviceType::Mouse || type == QInputDevice::DeviceType::TouchPad;
}

// The line turns by more than a right angle at b: the view's ink goes round
// such a corner point itself instead of cutting it.
bool sharp_corner(QPointF a, QPointF b, QPointF c) { return QPointF::dotProduct(b - a, c - b) < 0; }

// The pieces of the centre line, as the view draws its ink (quadratic pieces
// through the midpoints of consecutive points, with the points as control
// points, and straight through sharp corners), that come within `reach` of
// the area; piece i lies within the box of points i-1 to i+1. Stroking only
// these runs with round caps paints the area as stroking the whole line
// would, so a repaint near the pen's tip costs the same at the end of a long
// stroke as at its start.
QPainterPath centre_path_near(const QPolygonF& pts, const QRectF& area, qreal reach) {
    QPainterPath path;
    const qsizetype n = pts.size();
    const QRectF near = area.adjusted(-reach, -reach, reach, reach);
    bool open = false;
    for (qsizetype i = 1; i < n; ++i) {
        const bool last = i == n - 1;
        QRectF box = QRectF(pts[i - 1], pts[i]).normalized();
        if (!last) box = box.united(QRectF(pts[i], pts[i + 1]).normalized());
        if (!box.adjusted(-0.5, -0.5, 0.5, 0.5).intersects(near)) {
            open = false;
            continue;
        }
        if (!open) path.moveTo(i == 1 ? pts[0] : (pts[i - 1] + pts[i]) / 2);
        open = true;
        if (last) {
            path.lineTo(pts[i]);
        } else if (sharp_corner(pts[i - 1], pts[i], pts[i + 1])) {
            path.lineTo(pts[i]);
            path.lineTo((pts[i] + pts[i + 1]) / 2);
        } else {
            path.quadTo(pts[i], (pts[i] + pts[i + 1]) / 2);
        }
    }
    return path;
}

}  // namespace

LiveInkLayer::LiveInkLayer(QWidget* window, QWidget* view) : QWidget(window), view_(view), clear_timer_(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    watch(view_);
    for (auto* child : view_->findChildren<QWidget*>()) watch(child);
    clear_timer_->setSingleShot(true);
    clear_timer_->setInterval(kClearFallbackMs);
    connect(clear_timer_, &QTimer::timeout, this, &LiveInkLayer::drop_finished);
    raise();
    show();
    // Made while the window is shown already (the view handed its cursor over after the window
    // was shown for drawing): the pointer is where it is now, not unknown until it moves.
    if (window->isVisible()) move_cursor(window->mapFromGlobal(QCursor::pos()).toPointF());
}

void LiveInkLayer::watch(QObject* object) {
    object->removeEventFilter(this);
    object->installEventFilter(this);
}

void LiveInkLayer::set_style(std::optional<LiveInkLayerStyle> style) { style_ = std::move(style); }

void LiveInkLayer::clear_finished() {
    clear_pending_ = true;
    clear_timer_->start();
}

void LiveInkLayer::clear_all() {
    tracing_ = false;
    clear_pending_ = false;
    clear_timer_->stop();
    for (const auto& t : traces_) repaint_area(t.bounds, t.width);
    traces_.clear();
}

void LiveInkLayer::set_cursor(const QImage& picture, QPointF hotspot) {
    if (!cursor_.isNull() && pointer_) update(cursor_rect().toAlignedRect());
    cursor_ = picture;
    hotspot_ = hotspot;
    if (!cursor_.isNull() && pointer_) update(cursor_rect().toAlignedRect());
}

void LiveInkLayer::reset() {
    style_.reset();
    clear_all();
    set_cursor(QImage(), {});
}

QRectF LiveInkLayer::cursor_rect() const { return QRectF(*pointer_ - hotspot_, cursor_.deviceIndependentSize()); }

void LiveInkLayer::move_cursor(std::optional<QPointF> to) {
    if (to == pointer_) return;
    if (!cursor_.isNull() && pointer_) update(cursor_rect().toAlignedRect());
    pointer_ = to;
    if (!cursor_.isNull() && pointer_) update(cursor_rect().toAlignedRect());
}

void LiveInkLayer::drop_finished() {
    clear_pending_ = false;
    clear_timer_->stop();
    std::vector<Trace> kept;
    for (auto& t : traces_) {
        if (t.finished)
            repaint_area(t.bounds, t.width);
        else
            kept.push_back(std::move(t));
    }
    traces_ = std::move(kept);
}

bool LiveInkLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::Hide)
            clear_all();
        // Shown (for drawing): the cursor is there at once, before the view's first frame.
        else if (event->type() == QEvent::Show)
            move_cursor(parentWidget()->mapFromGlobal(QCursor::pos()).toPointF());
        else if (event->type() == QEvent::Leave)
            move_cursor(std::nullopt);
        return false;
    }
    // The view itself is watched for its input widget only: a mouse event its
    // input widget leaves unaccepted reaches it a second time.
    if (watched == view_) {
        if (event->type() == QEvent::ChildAdded)
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
        return false;
    }
    switch (event->type()) {
        case QEvent::ChildAdded:
            // The view makes its input widget when its page first renders, and again after a renderer restart.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
            break;
        case QEvent::Paint:
            // The view is about to paint a new frame: ink it drew for ended drags is in it.
            if (clear_pending_) QTimer::singleShot(0, this, &LiveInkLayer::drop_finished);
            break;
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton && !(e->modifiers() & kShapeModifiers) && from_mouse(e))
                press(static_cast<QWidget*>(watched)->mapTo(parentWidget(), e->position()));
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            QPointF at = static_cast<QWidget*>(watched)->mapTo(parentWidget(), e->position());
            if (tracing_ && (e->buttons() & Qt::LeftButton)) extend(at);
            move_cursor(at);
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) release(static_cast<QWidget*>(watched)->mapTo(parentWidget(), e->position()));
            break;
        }
        default: break;
    }
    return false;
}

void LiveInkLayer::press(QPointF at) {
    release();
    if (!style_ || !isVisible()) return;
    traces_.push_back(
        Trace{InkTrace({at.x(), at.y()}, style_->width, style_->smoothing), QPolygonF{at}, style_->color, style_->width, QRectF(at, at)});
    tracing_ = true;
    repaint_area(QRectF(at, at), style_->width);
}

void LiveInkLayer::extend(QPointF to) {
    if (auto point = traces_.back().line.add({to.x(), to.y()})) append(*point);
}

void LiveInkLayer::append(TracePoint point) {
    auto& t = traces_.back();
    t.points.append(QPointF(point.x, point.y));
    // The line curves through the midpoints between its points: a new point
    // reshapes the piece around the one before it too.
    const qsizetype n = t.points.size();
    QRectF changed = QRectF(t.points[n - 1], t.points[n - 2]).normalized();
    if (n >= 3) changed = changed.united(QRectF(t.points[n - 3], t.points[n - 2]).normalized());
    t.bounds = t.bounds.united(changed);
    repaint_area(changed, t.width);
}

void LiveInkLayer::release(std::optional<QPointF> at) {
    if (!tracing_) return;
    tracing_ = false;
    std::optional<TracePoint> lifted;
    if (at) lifted = TracePoint{at->x(), at->y()};
    if (auto end = traces_.back().line.finish(lifted)) append(*end);
    traces_.back().finished = true;
}

void LiveInkLayer::repaint_area(QRectF area, qreal width) {
    // Round caps reach half the width beyond the points; one more pixel for antialiasing.
    qreal margin = width / 2 + 1;
    update(area.adjusted(-margin, -margin, margin, margin).toAlignedRect());
}

void LiveInkLayer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF area = event->rect();
    for (const auto& t : traces_) {
        qreal margin = t.width / 2 + 1;
        if (!t.bounds.adjusted(-margin, -margin, margin, margin).intersects(area)) continue;
        painter.setPen(QPen(t.color, t.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (t.points.size() == 1)
            painter.drawPoint(t.points.front());
        else
            painter.drawPath(centre_path_near(t.points, area, margin));
    }
    if (!cursor_.isNull() && pointer_ && cursor_rect().intersects(area)) painter.drawImage(cursor_rect().topLeft(), cursor_);
}

}  // namespace quillet
