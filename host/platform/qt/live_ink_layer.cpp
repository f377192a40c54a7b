#include "live_ink_layer.hpp"

#include <algorithm>

#include <QCursor>
#include <QInputDevice>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>

#include <spdlog/spdlog.h>

#include "core/ink_outline.hpp"
#include "outline_path.hpp"
#include "view_frames.hpp"

namespace quillet {

namespace {

// A press with one of these draws a shape or drags instead of inking.
constexpr Qt::KeyboardModifiers kShapeModifiers = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;

// Only a mouse draws uniform ink; a stylus's ink follows its pressure.
bool from_mouse(const QMouseEvent* e) {
    auto type = e->device() ? e->device()->type() : QInputDevice::DeviceType::Mouse;
    return type == QInputDevice::DeviceType::Mouse || type == QInputDevice::DeviceType::TouchPad;
}

// How long the held pointer stays put before the trace is shown reaching it:
// a little over a frame, so that a device reporting at 60 Hz is never taken
// for resting between its moves, and the ink is at the pen by the second
// frame of a rest. The view's own live ink waits as long.
constexpr int kRestMs = 20;

// Antialiasing reaches this far beyond an outline's points.
constexpr qreal kEdgeMargin = 1.5;

using Box = std::optional<QRectF>;

// The box of points from..to-1 (none for no points).
Box box_of(const std::vector<TracePoint>& pts, size_t from, size_t to) {
    if (from >= to) return std::nullopt;
    double x1 = pts[from].x, y1 = pts[from].y, x2 = x1, y2 = y1;
    for (size_t i = from + 1; i < to; ++i) {
        x1 = std::min(x1, pts[i].x);
        y1 = std::min(y1, pts[i].y);
        x2 = std::max(x2, pts[i].x);
        y2 = std::max(y2, pts[i].y);
    }
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

// Both boxes; unlike QRectF::united, a box of one point counts.
Box joined(const Box& a, const Box& b) {
    if (!a || !b) return a ? a : b;
    return QRectF(QPointF(std::min(a->left(), b->left()), std::min(a->top(), b->top())),
                  QPointF(std::max(a->right(), b->right()), std::max(a->bottom(), b->bottom())));
}

// The area where the filled curve through `before` and through `after` can
// differ: the points that changed and, as each piece of the curve lies
// between three neighbouring points, two on either side of them.
Box changed_area(const std::vector<TracePoint>& before, const std::vector<TracePoint>& after) {
    const size_t n = std::min(before.size(), after.size());
    size_t head = 0;
    while (head < n && before[head] == after[head]) ++head;
    size_t tail = 0;
    while (tail < n - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    if (head == before.size() && head == after.size()) return std::nullopt;
    // The curve closes from the last point to the first: a change near either end reaches round.
    if (head < 2 || tail < 2) return joined(box_of(before, 0, before.size()), box_of(after, 0, after.size()));
    return joined(box_of(before, head - 2, before.size() - tail + 2), box_of(after, head - 2, after.size() - tail + 2));
}

}  // namespace

LiveInkLayer::LiveInkLayer(QWidget* window, QWidget* view)
    : QWidget(window), frames_(new ViewFrames(window, view, this)), rest_timer_(new QTimer(this)) {
    cover_window_with_layer(this, window);
    window->installEventFilter(this);
    // The ink of ended drags is committed by the time the view asks for their traces to go.
    connect(frames_, &ViewFrames::frame_shown, this, &LiveInkLayer::drop_finished);
    connect(frames_, &ViewFrames::mouse, this, &LiveInkLayer::mouse);
    rest_timer_->setSingleShot(true);
    rest_timer_->setInterval(kRestMs);
    connect(rest_timer_, &QTimer::timeout, this, &LiveInkLayer::rest);
    raise();
    show();
    // Made while the window is shown already (the view handed its cursor over after the window
    // was shown for drawing): the pointer is where it is now, not unknown until it moves.
    if (window->isVisible()) move_cursor(window->mapFromGlobal(QCursor::pos()).toPointF());
}

void LiveInkLayer::set_style(std::optional<LiveInkLayerStyle> style) { style_ = std::move(style); }

void LiveInkLayer::clear_finished() { frames_->await_next_frame(); }

void LiveInkLayer::clear_all() {
    tracing_ = false;
    resting_ = false;
    rest_timer_->stop();
    frames_->cancel();
    for (const auto& t : traces_) repaint_area(t.bounds);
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
    frames_->cancel();
    std::vector<Trace> kept;
    for (auto& t : traces_) {
        if (t.finished)
            repaint_area(t.bounds);
        else
            kept.push_back(std::move(t));
    }
    if (kept.size() < traces_.size()) spdlog::debug("Live ink: {} finished traces let go", traces_.size() - kept.size());
    traces_ = std::move(kept);
}

bool LiveInkLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) return false;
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

void LiveInkLayer::mouse(const QMouseEvent* e, QPointF at) {
    switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (e->button() == Qt::LeftButton && !(e->modifiers() & kShapeModifiers) && from_mouse(e)) press(at);
            break;
        case QEvent::MouseMove:
            if (tracing_ && (e->buttons() & Qt::LeftButton)) extend(at);
            move_cursor(at);
            break;
        case QEvent::MouseButtonRelease:
            if (e->button() == Qt::LeftButton) release(at);
            break;
        default: break;
    }
}

void LiveInkLayer::press(QPointF at) {
    release();
    if (!style_ || !isVisible()) return;
    traces_.push_back(Trace{InkTrace({at.x(), at.y()}, style_->width, style_->smoothing),
                            style_->color,
                            style_->width,
                            style_->smoothing.outline_spacing,
                            {},
                            QRectF(at, at)});
    tracing_ = true;
    resting_ = false;
    reshape(traces_.back(), traces_.back().line.centre());
    rest_timer_->start();
}

void LiveInkLayer::extend(QPointF to) {
    auto& t = traces_.back();
    const bool changed = t.line.add({to.x(), to.y()});
    rest_timer_->start();
    if (changed || resting_) reshape(t, t.line.centre());
    resting_ = false;
}

void LiveInkLayer::rest() {
    if (!tracing_ || resting_) return;
    resting_ = true;
    auto& t = traces_.back();
    reshape(t, t.line.lifted_at());
}

void LiveInkLayer::reshape(Trace& t, const std::vector<CentrePoint>& centre) {
    std::vector<TracePoint> outline = ink_outline(centre, t.width, t.outline_spacing);
    Box changed = changed_area(t.outline, outline);
    if (!changed) return;
    t.outline = std::move(outline);
    t.bounds = *box_of(t.outline, 0, t.outline.size());
    repaint_area(*changed);
}

void LiveInkLayer::release(std::optional<QPointF> at) {
    if (!tracing_) return;
    tracing_ = false;
    resting_ = false;
    rest_timer_->stop();
    auto& t = traces_.back();
    std::optional<TracePoint> lifted;
    if (at) lifted = TracePoint{at->x(), at->y()};
    t.line.finish(lifted);
    reshape(t, t.line.centre());
    t.finished = true;
}

void LiveInkLayer::repaint_area(QRectF area) {
    update(area.adjusted(-kEdgeMargin, -kEdgeMargin, kEdgeMargin, kEdgeMargin).toAlignedRect());
}

void LiveInkLayer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF area = event->rect();
    for (const auto& t : traces_) {
        if (!t.bounds.adjusted(-kEdgeMargin, -kEdgeMargin, kEdgeMargin, kEdgeMargin).intersects(area)) continue;
        painter.fillPath(outline_path_near(t.outline, area.adjusted(-kEdgeMargin, -kEdgeMargin, kEdgeMargin, kEdgeMargin)), t.color);
    }
    if (!cursor_.isNull() && pointer_ && cursor_rect().intersects(area)) painter.drawImage(cursor_rect().topLeft(), cursor_);
}

}  // namespace quillet
