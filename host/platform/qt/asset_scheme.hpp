#pragma once
// The app's own origin, quillet://app/, serving the UI bundle compiled into
// the executable.

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace quillet {

inline constexpr char kAssetScheme[] = "quillet";
inline constexpr char kAssetHost[] = "app";

// Must run before the QApplication is created.
void register_asset_scheme();

// quillet://app/<page>, e.g. page "index.html#toolbar".
QUrl app_page_url(const QString& page);

// True for addresses on the app's own origin.
bool is_app_origin(const QUrl& url);

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace quillet
