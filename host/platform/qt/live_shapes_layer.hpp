#pragma once
// A window's live-shapes layer: above its web view and under its live-ink
// layer, never taking input, it paints the primitives the view hands over (a
// shape being drawn, the laser's trail), steps through the frames scheduled
// after them, and joins the laser's head to the pointer at each move,
// repainting only the area each change touches.

#include <QColor>
#include <QElapsedTimer>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/live_ink.hpp"

class QMouseEvent;
class QTimer;

namespace quillet {

class ViewFrames;

class LiveShapesLayer : public QWidget {
    Q_OBJECT
public:
    // Covers `window`, watching the pointer over `view`.
    LiveShapesLayer(QWidget* window, QWidget* view);

    // Shows `shapes` now, replacing the picture, its schedule and any pending clear.
    void set_shapes(const LiveShapes& shapes);
    // The picture goes with the paint of the view's next rendered frame, or after a short wait.
    void clear();
    // The picture goes at once (the window is hidden, the view is gone).
    void clear_all();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Drawn {
        QPainterPath path;
        std::optional<QColor> fill;
        std::optional<QColor> stroke;
        qreal width;
        qreal alpha;
        QRectF bounds;   // what painting it may touch
        QRegion damage;  // the same in whole pixels, a hollow shape's inside left out
    };
    struct Head {
        QPointF at;
        qreal radius;
        QColor color;
    };

    void show_picture(const std::vector<LiveShape>& shapes);
    void step();
    void mouse(const QMouseEvent* e, QPointF at);
    void move_pointer(QPointF to);
    // The head's segment to the pointer, filled once.
    QPainterPath head_path() const;
    std::optional<QRectF> head_bounds() const;
    void repaint_head();
    void paint_shape(QPainter& painter, const Drawn& d, const QPaintEvent& event);

    ViewFrames* frames_;
    std::vector<Drawn> drawn_;
    std::vector<std::vector<LiveShape>> schedule_;
    int frame_ms_ = 16;
    size_t next_frame_ = 0;
    QElapsedTimer since_set_;
    QTimer* frame_timer_;
    std::optional<Head> head_;
    QPointF pointer_;
    bool held_ = false;  // the left button is down over the view
};

}  // namespace quillet
