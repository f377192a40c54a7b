#pragma once
// A top-level window showing one view of the UI bundle, with its own bridge.

#include <QImage>
#include <QWebEnginePage>
#include <QWidget>

#include "bridge.hpp"
#include "core/raster_image.hpp"

class QWebEngineView;
class QWebEngineProfile;
class QWebChannel;

namespace quillet {

struct WebWindowOptions {
    QString label;
    QString page;  // "index.html", "index.html#toolbar", ...
    QString title;
    QSize logical_size{800, 600};
    bool transparent = false;
    bool frameless = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool hide_on_close = false;  // a close request hides the window instead
};

// Keeps the view on the app's origin: other navigations and new windows are refused.
class GuardedPage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

class WebWindow : public QWidget {
    Q_OBJECT
public:
    WebWindow(const WebWindowOptions& options, QWebEngineProfile* profile, const BridgeHandlers* handlers);

    const QString& label() const { return label_; }
    Bridge* bridge() const { return bridge_; }
    QWebEngineView* view() const { return view_; }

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
    QImage backdrop_;
};

}  // namespace quillet
