#include "view_frames.hpp"

#include <QChildEvent>
#include <QMouseEvent>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>

namespace quillet {

void cover_window_with_layer(QWidget* layer, QWidget* window) {
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    layer->setAttribute(Qt::WA_NoSystemBackground);
    layer->setAttribute(Qt::WA_TranslucentBackground);
    layer->setFocusPolicy(Qt::NoFocus);
    layer->setGeometry(window->rect());
}

namespace {

// Longest wait for the view's next paint (an idle view has already shown its last frame).
constexpr int kFallbackMs = 100;

}  // namespace

ViewFrames::ViewFrames(QWidget* window, QWidget* view, QObject* parent)
    : QObject(parent), window_(window), view_(view), fallback_(new QTimer(this)) {
    watch(view_);
    for (auto* child : view_->findChildren<QWidget*>()) watch(child);
    fallback_->setSingleShot(true);
    fallback_->setInterval(kFallbackMs);
    connect(fallback_, &QTimer::timeout, this, &ViewFrames::finish);
}

void ViewFrames::watch(QObject* object) {
    object->removeEventFilter(this);
    object->installEventFilter(this);
    // The web view's input widget shows its frames through a Quick scene: each frame it renders is
    // new content, while a paint may only redraw the last one under a layer's own changes.
    if (auto* quick = qobject_cast<QQuickWidget*>(object)) {
        frames_seen_ = true;
        connect(quick->quickWindow(), &QQuickWindow::afterRendering, this, &ViewFrames::view_rendered,
                static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
    }
}

void ViewFrames::view_rendered() {
    if (awaiting_) frame_due_ = true;
}

void ViewFrames::await_next_frame() {
    awaiting_ = true;
    frame_due_ = false;
    fallback_->start();
}

void ViewFrames::cancel() {
    awaiting_ = false;
    fallback_->stop();
}

void ViewFrames::finish() {
    cancel();
    emit frame_shown();
}

bool ViewFrames::eventFilter(QObject* watched, QEvent* event) {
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
            // The view is about to paint a frame rendered since the wait began: what goes with it
            // goes in this same repaint, so the two never show together. Where its frames cannot
            // be told apart, any paint of the view is taken for a new frame.
            if (awaiting_ && (frame_due_ || !frames_seen_)) finish();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            emit mouse(e, static_cast<QWidget*>(watched)->mapTo(window_, e->position()));
            break;
        }
        default: break;
    }
    return false;
}

}  // namespace quillet
