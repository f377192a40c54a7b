#pragma once
// What a window's native layers watch of its web view: the mouse events its
// input widgets receive, and the paint that first shows a frame the view
// rendered after a given moment, so that a layer's picture can go in the same
// repaint that shows the view's own.

#include <QObject>
#include <QPointF>

class QMouseEvent;
class QTimer;
class QWidget;

namespace quillet {

// Makes `layer` a see-through layer over the whole of `window` that never
// takes input or focus; the caller keeps it sized with the window.
void cover_window_with_layer(QWidget* layer, QWidget* window);

class ViewFrames : public QObject {
    Q_OBJECT
public:
    // Watches `view` (a child of `window`) and the widgets it makes.
    ViewFrames(QWidget* window, QWidget* view, QObject* parent);

    // frame_shown() follows once: in the view's paint that shows its next
    // rendered frame, or after a short wait (an idle view has shown its last one).
    void await_next_frame();
    void cancel();
    bool awaiting() const { return awaiting_; }

signals:
    void frame_shown();
    // A press, move or release on the view, at `at` in the window.
    void mouse(const QMouseEvent* event, QPointF at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    void view_rendered();
    void finish();

    QWidget* window_;
    QWidget* view_;
    QTimer* fallback_;
    bool awaiting_ = false;
    // The view has rendered a frame since await_next_frame(): its next paint shows it.
    bool frame_due_ = false;
    bool frames_seen_ = false;  // the view's rendered frames are known (its input widget is a Quick widget)
};

}  // namespace quillet
