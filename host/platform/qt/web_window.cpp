#include "web_window.hpp"

#include <QCloseEvent>
#include <QFile>
#include <QPainter>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <spdlog/spdlog.h>

#include "asset_scheme.hpp"
#include "common/printable_text.hpp"
#include "live_ink_layer.hpp"
#include "live_shapes_layer.hpp"

namespace quillet {

namespace {

// The web channel's client library, added to every page before its own
// scripts (injected scripts are not subject to the page's script policy).
QWebEngineScript web_channel_script() {
    QFile file(":/qtwebchannel/qwebchannel.js");
    QString source;
    if (file.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(file.readAll());
    else
        spdlog::error("Web channel client library missing from the Qt resources");
    QWebEngineScript script;
    script.setName("qwebchannel");
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// The image's pixels as a QImage that owns them (no copy); null for a format Qt cannot paint.
QImage image_owning(RasterImage image) {
    QImage::Format format = image.format == PixelFormat::Bgrx8 ? QImage::Format_RGB32 : QImage::Format_RGBA8888;
    // Format_RGB32 is 0xffRRGGBB in native order: the screen's blue, green, red, opaque bytes on little-endian hosts.
    if (image.format == PixelFormat::Bgrx8 && QSysInfo::ByteOrder != QSysInfo::LittleEndian) return {};
    if (image.width == 0 || image.height == 0 || image.pixels.size() < size_t{image.width} * image.height * 4) return {};
    auto* pixels = new std::vector<uint8_t>(std::move(image.pixels));
    return QImage(
        pixels->data(), static_cast<int>(image.width), static_cast<int>(image.height), static_cast<qsizetype>(image.width) * 4, format,
        [](void* owned) { delete static_cast<std::vector<uint8_t>*>(owned); }, pixels);
}

}  // namespace

GuardedPage::GuardedPage(QWebEngineProfile* profile, QUrl home, QObject* parent) : QWebEnginePage(profile, parent), home_(std::move(home)) {
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url.isEmpty() || is_app_origin(url)) return;
        spdlog::warn("Blocked navigation to {}", printable_text(url.toString().toStdString()));
        setUrl(home_);
    });
}

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    if (is_app_origin(url)) return true;
    spdlog::warn("Blocked navigation to {}", printable_text(url.toString().toStdString()));
    return false;
}

QWebEnginePage* GuardedPage::createWindow(WebWindowType) { return nullptr; }

WebWindow::WebWindow(const WebWindowOptions& o, QWebEngineProfile* profile, const BridgeHandlers* handlers)
    : QWidget(nullptr), label_(o.label), hide_on_close_(o.hide_on_close) {
    Qt::WindowFlags flags = Qt::Window;
    if (o.frameless) flags |= Qt::FramelessWindowHint;
    if (o.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    // A tool window has no taskbar entry. A window that bypasses the window manager has none either,
    // and one that takes the focus stays a normal window: a Wayland compositor gives its keyboard
    // only to such bypassing windows of the normal kind, never to a tool's.
    if (o.skip_taskbar && !(o.bypass_window_manager && o.takes_focus)) flags |= Qt::Tool;
    if (o.bypass_window_manager) flags |= Qt::X11BypassWindowManagerHint;
    if (!o.takes_focus) flags |= Qt::WindowDoesNotAcceptFocus;
    setWindowFlags(flags);
    setWindowTitle(o.title);
    resize(o.logical_size);
    if (!o.logical_minimum_size.isEmpty()) setMinimumSize(o.logical_minimum_size);
    if (o.transparent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setAutoFillBackground(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    auto* page = new GuardedPage(profile, app_page_url(o.page), view_);
    if (o.transparent) page->setBackgroundColor(Qt::transparent);
    page->scripts().insert(web_channel_script());

    bridge_ = new Bridge(o.label, handlers, this);
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("bridge"), bridge_);
    page->setWebChannel(channel_);

    // What a view handed to the window lives no longer than the view: a
    // reload, or a page whose renderer died, takes back its live ink, shapes and cursor.
    auto view_gone = [this] {
        if (live_ink_layer_) live_ink_layer_->reset();
        if (live_shapes_layer_) live_shapes_layer_->clear_all();
    };
    connect(page, &QWebEnginePage::loadStarted, this, view_gone);
    if (o.title_from_page) {
        // Before a page has a title of its own the engine reports its address: keep the initial title then.
        connect(page, &QWebEnginePage::titleChanged, this, [this, page](const QString& title) {
            if (!title.isEmpty() && QUrl(title) != page->url()) setWindowTitle(title);
        });
    }
    connect(page, &QWebEnginePage::renderProcessTerminated, this, view_gone);

    view_->setPage(page);
    layout->addWidget(view_);
    view_->setUrl(page->home());
}

LiveInkLayer* WebWindow::live_ink_layer() {
    if (!live_ink_layer_) live_ink_layer_ = new LiveInkLayer(this, view_);
    return live_ink_layer_;
}

LiveShapesLayer* WebWindow::live_shapes_layer() {
    if (!live_shapes_layer_) {
        live_shapes_layer_ = new LiveShapesLayer(this, view_);
        // The pointer's cursor, drawn by the live-ink layer, stays on top.
        if (live_ink_layer_)
            live_shapes_layer_->stackUnder(live_ink_layer_);
        else
            live_shapes_layer_->raise();
    }
    return live_shapes_layer_;
}

void WebWindow::set_backdrop(RasterImage image) {
    backdrop_ = image_owning(std::move(image));
    if (backdrop_.isNull()) spdlog::warn("The backdrop image cannot be painted");
    update();
}

void WebWindow::clear_backdrop() {
    if (backdrop_.isNull()) return;
    backdrop_ = QImage();
    update();
}

void WebWindow::paintEvent(QPaintEvent*) {
    if (backdrop_.isNull()) return;
    // Device pixels map one to one onto image pixels; the painter is clipped to the region being repainted.
    QPainter painter(this);
    double dpr = devicePixelRatioF();
    painter.drawImage(QRectF(0, 0, backdrop_.width() / dpr, backdrop_.height() / dpr), backdrop_, QRectF(backdrop_.rect()));
}

void WebWindow::closeEvent(QCloseEvent* event) {
    if (hide_on_close_) {
        event->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace quillet
