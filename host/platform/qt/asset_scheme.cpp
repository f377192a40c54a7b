/*
 * Serves the app's web pages from Qt resources under ":/ui" through a custom URL scheme.
 * register_asset_scheme() declares the scheme, app_page_url() and is_app_origin() build and
 * recognise its URLs, and AssetSchemeHandler answers each request with the resource's bytes and a
 * content type.
 */
#include "asset_scheme.hpp"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace quillet {

void register_asset_scheme() {
    QWebEngineUrlScheme scheme(kAssetScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure (a real origin with web storage) but not local: the pages reach
    // nothing of the file system, whatever their content policy says.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// For example, the page "index.html" becomes "<scheme>://<host>/index.html".
QUrl app_page_url(const QString& page) { return QUrl(QStringLiteral("%1://%2/%3").arg(kAssetScheme, kAssetHost, page)); }

bool is_app_origin(const QUrl& url) { return url.scheme() == kAssetScheme && url.host() == kAssetHost; }

namespace {

QByteArray mime_for(const QString& path) {
    if (path.endsWith(".html")) return "text/html";
    if (path.endsWith(".js")) return "text/javascript";
    if (path.endsWith(".css")) return "text/css";
    if (path.endsWith(".svg")) return "image/svg+xml";
    if (path.endsWith(".png")) return "image/png";
    // Any other extension falls back on the MIME database, which matches by extension only and
    // never reads the content.
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

}  // namespace

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    // Only GET requests to the app host are served, and every other request is denied.
    if (url.host() != kAssetHost || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QString path = url.path();
    // An empty path or "/" serves the index page.
    if (path.isEmpty() || path == "/") path = "/index.html";
    // Resource paths cannot climb out of ":/ui", but refuse ".." outright anyway.
    if (path.contains("..")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QFile file(":/ui" + path);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The buffer is parented to the job, so it is freed together with it.
    auto* buffer = new QBuffer(job);
    buffer->setData(file.readAll());
    buffer->open(QIODevice::ReadOnly);
    job->reply(mime_for(path), buffer);
}

}  // namespace quillet
