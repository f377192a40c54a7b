#include "live_shapes_layer.hpp"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>

#include <spdlog/spdlog.h>

#include "view_frames.hpp"

namespace quillet {

namespace {

// Antialiasing reaches this far beyond a shape's geometry.
constexpr qreal kEdgeMargin = 1.5;

QColor qcolor(const ShapeColor& c) { return QColor(c.r, c.g, c.b, c.a); }

// Points all in one place: a stroke there is a dot as wide as the stroke, as a canvas draws it.
bool one_place(const LiveShape& s) {
    if (s.ellipse) return false;
    for (size_t i = 2; i + 1 < s.points.size(); i += 2)
        if (s.points[i] != s.points[0] || s.points[i + 1] != s.points[1]) return false;
    return true;
}

QPainterPath shape_path(const LiveShape& s) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (s.ellipse) {
        const auto& [cx, cy, rx, ry] = *s.ellipse;
        path.addEllipse(QPointF(cx, cy), rx, ry);
        return path;
    }
    path.moveTo(s.points[0], s.points[1]);
    for (size_t i = 2; i + 1 < s.points.size(); i += 2) path.lineTo(s.points[i], s.points[i + 1]);
    if (s.closed) path.closeSubpath();
    return path;
}

// A stroke's damage is kept as this many boxes along each outline at most.
constexpr qsizetype kDamageRuns = 16;

// Where a shape paints, in whole pixels: a filled shape its box; a stroke only
// runs of its flattened outline, each with its own box, so that moving a large
// hollow shape repaints its edges and not its inside.
QRegion damage_of(const QPainterPath& path, const QRectF& bounds, bool filled, qreal reach) {
    if (filled) return QRegion(bounds.toAlignedRect());
    QRegion region;
    for (const QPolygonF& outline : path.toSubpathPolygons()) {
        const qsizetype n = outline.size();
        const qsizetype run = std::max<qsizetype>(2, n / kDamageRuns + 1);  // points per box; neighbouring boxes share one
        for (qsizetype i = 0; i == 0 || i < n - 1; i += run - 1) {
            region += QPolygonF(outline.mid(i, run)).boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect();
            if (n < 2) break;
        }
    }
    return region;
}

QPen round_pen(const QColor& color, qreal width) { return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

}  // namespace

LiveShapesLayer::LiveShapesLayer(QWidget* window, QWidget* view)
    : QWidget(window), frames_(new ViewFrames(window, view, this)), frame_timer_(new QTimer(this)) {
    cover_window_with_layer(this, window);
    window->installEventFilter(this);
    connect(frames_, &ViewFrames::frame_shown, this, [this] {
        spdlog::debug("Live shapes: the picture let go");
        clear_all();
    });
    connect(frames_, &ViewFrames::mouse, this, &LiveShapesLayer::mouse);
    frame_timer_->setSingleShot(true);
    frame_timer_->setTimerType(Qt::PreciseTimer);
    connect(frame_timer_, &QTimer::timeout, this, &LiveShapesLayer::step);
    // Made during a drag (the first picture arrives after the press): the pointer and the button are as they are now.
    held_ = QGuiApplication::mouseButtons() & Qt::LeftButton;
    pointer_ = window->mapFromGlobal(QCursor::pos()).toPointF();
    show();
}

void LiveShapesLayer::set_shapes(const LiveShapes& shapes) {
    frames_->cancel();
    frame_timer_->stop();
    show_picture(shapes.shapes);
    schedule_ = shapes.frames;
    frame_ms_ = shapes.frame_ms;
    next_frame_ = 0;
    since_set_.start();
    if (!schedule_.empty()) frame_timer_->start(frame_ms_);
    repaint_head();
    head_.reset();
    if (shapes.head) head_ = Head{QPointF(shapes.head->x, shapes.head->y), shapes.head->radius, qcolor(shapes.head->color)};
    repaint_head();
}

void LiveShapesLayer::clear() { frames_->await_next_frame(); }

void LiveShapesLayer::clear_all() {
    frames_->cancel();
    frame_timer_->stop();
    schedule_.clear();
    show_picture({});
    repaint_head();
    head_.reset();
}

void LiveShapesLayer::show_picture(const std::vector<LiveShape>& shapes) {
    for (const auto& d : drawn_) update(d.damage);
    drawn_.clear();
    drawn_.reserve(shapes.size());
    for (const auto& s : shapes) {
        Drawn d{shape_path(s), std::nullopt, std::nullopt, s.width, s.alpha, {}, {}};
        if (s.fill) d.fill = qcolor(*s.fill);
        // A stroke of no width draws nothing (a pen of width 0 would draw one pixel).
        if (s.stroke && s.width > 0) d.stroke = qcolor(*s.stroke);
        if (d.stroke && one_place(s)) {
            d.path = QPainterPath();
            d.path.addEllipse(QPointF(s.points[0], s.points[1]), s.width / 2, s.width / 2);
            d.fill = d.stroke;
            d.stroke.reset();
        }
        const qreal reach = (d.stroke ? d.width / 2 : 0) + kEdgeMargin;
        d.bounds = d.path.boundingRect().adjusted(-reach, -reach, reach, reach);
        d.damage = damage_of(d.path, d.bounds, d.fill.has_value(), reach);
        update(d.damage);
        drawn_.push_back(std::move(d));
    }
}

void LiveShapesLayer::step() {
    const qint64 elapsed = since_set_.elapsed();
    const size_t due = std::min(schedule_.size(), static_cast<size_t>(elapsed / frame_ms_));
    // A late step shows the frame due now, skipping those it missed.
    if (due > next_frame_) {
        next_frame_ = due;
        show_picture(schedule_[due - 1]);
    }
    if (next_frame_ < schedule_.size())
        frame_timer_->start(static_cast<int>(std::max<qint64>(0, static_cast<qint64>(next_frame_ + 1) * frame_ms_ - elapsed)));
    else
        schedule_.clear();
}

bool LiveShapesLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) return false;
    if (event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    else if (event->type() == QEvent::Hide)
        clear_all();
    return false;
}

void LiveShapesLayer::mouse(const QMouseEvent* e, QPointF at) {
    const bool held = e->buttons() & Qt::LeftButton;
    if (held == held_ && at == pointer_) return;
    repaint_head();
    held_ = held;
    pointer_ = at;
    repaint_head();
}

QPainterPath LiveShapesLayer::head_path() const {
    QPainterPath path;
    if (QLineF(head_->at, pointer_).length() < 0.01) {
        path.addEllipse(pointer_, head_->radius, head_->radius);
        return path;
    }
    // A round-capped segment: its cap at the pointer is the head's disc.
    QPainterPath line(head_->at);
    line.lineTo(pointer_);
    QPainterPathStroker stroker;
    stroker.setWidth(head_->radius * 2);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

std::optional<QRectF> LiveShapesLayer::head_bounds() const {
    if (!head_ || !held_) return std::nullopt;
    const qreal reach = head_->radius + kEdgeMargin;
    return QRectF(head_->at, pointer_).normalized().adjusted(-reach, -reach, reach, reach);
}

void LiveShapesLayer::repaint_head() {
    if (auto bounds = head_bounds()) update(bounds->toAlignedRect());
}

void LiveShapesLayer::paint_shape(QPainter& painter, const Drawn& d, const QPaintEvent& event) {
    if (d.alpha <= 0 || !d.damage.intersects(event.region())) return;
    const QRectF area = event.rect();
    auto draw = [&d](QPainter& p) {
        if (d.fill) p.fillPath(d.path, *d.fill);
        if (d.stroke) p.strokePath(d.path, round_pen(*d.stroke, d.width));
    };
    if (d.alpha >= 1 || !d.fill || !d.stroke) {
        painter.setOpacity(d.alpha);
        draw(painter);
        painter.setOpacity(1);
        return;
    }
    // Fill and stroke overlap: painted together first, so that the shape's opacity applies once.
    const QRect box = (d.bounds & area).toAlignedRect();
    const qreal ratio = devicePixelRatioF();
    QImage layer(box.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-box.topLeft());
    draw(p);
    p.end();
    painter.setOpacity(d.alpha);
    painter.drawImage(box.topLeft(), layer);
    painter.setOpacity(1);
}

void LiveShapesLayer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& d : drawn_) paint_shape(painter, d, *event);
    if (auto bounds = head_bounds(); bounds && bounds->intersects(event->rect())) painter.fillPath(head_path(), head_->color);
}

}  // namespace quillet
