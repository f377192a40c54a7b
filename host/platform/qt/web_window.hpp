#pragma once
// A top-level window showing one view of the UI bundle, with its own bridge.

#include <QImage>
#include <QWebEnginePage>
#include <QWidget>

#include "bridge.hpp"
#include "common/raster_image.hpp"

class QWebEngineView;
class QWebEngineProfile;
class QWebChannel;

namespace quillet {

class LiveInkLayer;
class LiveShapesLayer;

struct WebWindowOptions {
    QString label;
    QString page;  // "index.html", "index.html#toolbar", ...
    QString title;
    bool title_from_page = false;  // the page's title replaces `title` once the page sets one
    QSize logical_size{800, 600};
    QSize logical_minimum_size{0, 0};
    bool transparent = false;
    bool frameless = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool hide_on_close = false;          // a close request hides the window instead
    bool takes_focus = true;             // false: never activated by clicks or the window manager
    bool bypass_window_manager = false;  // an override-redirect window on X11: it stacks and takes the focus by itself
};

// Keeps the view on the app's origin: other navigations and new windows are
// refused. The few the web engine commits without asking (about:blank) are
// undone by loading the view's own page again.
class GuardedPage : public QWebEnginePage {
    Q_OBJECT
public:
    GuardedPage(QWebEngineProfile* profile, QUrl home, QObject* parent);

    // The view's own page, where it belongs.
    const QUrl& home() const { return home_; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    QUrl home_;
};

class WebWindow : public QWidget {
    Q_OBJECT
public:
    WebWindow(const WebWindowOptions& options, QWebEngineProfile* profile, const BridgeHandlers* handlers);

    const QString& label() const { return label_; }
    Bridge* bridge() const { return bridge_; }
    QWebEngineView* view() const { return view_; }
    // The window's live-ink layer, made on first use.
    LiveInkLayer* live_ink_layer();
    LiveInkLayer* existing_live_ink_layer() const { return live_ink_layer_; }
    // The window's live-shapes layer, made on first use, under the live-ink layer.
    LiveShapesLayer* live_shapes_layer();
    LiveShapesLayer* existing_live_shapes_layer() const { return live_shapes_layer_; }

    // A picture painted under the web view (whose page must be transparent), one image
    // pixel per device pixel from the top-left corner; the pixels are taken over, not copied.
    void set_backdrop(RasterImage image);
    void clear_backdrop();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    bool hide_on_close_;
    QWebEngineView* view_;
    QWebChannel* channel_;
    Bridge* bridge_;
    LiveInkLayer* live_ink_layer_ = nullptr;
    LiveShapesLayer* live_shapes_layer_ = nullptr;
    QImage backdrop_;
};

}  // namespace quillet
