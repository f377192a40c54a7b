#pragma once
// A window's live-ink layer: above its web view, never taking input, it
// traces left-button drags from the view's own input events at once, filling
// each trace's outline as the view fills its committed ink, and shows the
// view's drawn cursor at the pointer, repainting only the area each change of
// an outline or cursor move touches.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/ink_trace.hpp"

class QMouseEvent;
class QTimer;

namespace quillet {

class ViewFrames;

struct LiveInkLayerStyle {
    QColor color;
    qreal width = 3;
    TraceSmoothing smoothing;
};

class LiveInkLayer : public QWidget {
    Q_OBJECT
public:
    // Covers `window` and traces what `view` and its child widgets receive.
    LiveInkLayer(QWidget* window, QWidget* view);

    void set_style(std::optional<LiveInkLayerStyle> style);
    // Finished traces go with the paint of the view's next rendered frame,
    // or after a short wait.
    void clear_finished();
    // Every trace goes at once (the window is hidden).
    void clear_all();
    // The view's drawn cursor, shown at the pointer (a null picture: none).
    void set_cursor(const QImage& picture, QPointF hotspot);
    // The view that armed the layer is gone (reloaded, or its page died):
    // no style, no traces and no cursor stay, until a new view hands them over.
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Trace {
        InkTrace line;
        QColor color;
        qreal width;
        double outline_spacing;
        std::vector<TracePoint> outline;  // as drawn
        QRectF bounds;                    // of the outline's points
        bool finished = false;
    };

    void mouse(const QMouseEvent* e, QPointF at);
    void press(QPointF at);
    void extend(QPointF to);
    void rest();
    // Shows the trace along `centre`, repainting what its outline changed.
    void reshape(Trace& t, const std::vector<CentrePoint>& centre);
    void release(std::optional<QPointF> at = std::nullopt);
    void drop_finished();
    void repaint_area(QRectF area);
    void move_cursor(std::optional<QPointF> to);
    QRectF cursor_rect() const;

    ViewFrames* frames_;
    std::optional<LiveInkLayerStyle> style_;
    std::vector<Trace> traces_;
    bool tracing_ = false;
    bool resting_ = false;  // the trace in progress is shown as if lifted at the pointer
    QTimer* rest_timer_;
    QImage cursor_;
    QPointF hotspot_;
    std::optional<QPointF> pointer_;  // where the pointer is over the window, when known
};

}  // namespace quillet
