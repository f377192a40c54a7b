#include "windows.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QWindow>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "asset_scheme.hpp"

namespace quillet {

namespace {

// Qt builds a named profile in its default folder under the user's data
// folder, and writes its preferences there, before a storage path can be set.
// With a folder of our own, the default is pointed into it while the profile
// is built (and put back at once), so nothing is written outside it.
QWebEngineProfile* make_profile(const QString& webview_dir, QObject* parent) {
    if (webview_dir.isEmpty()) return new QWebEngineProfile(QStringLiteral("quillet"), parent);
    const char* variable = "XDG_DATA_HOME";
    const bool was_set = qEnvironmentVariableIsSet(variable);
    const QByteArray previous = qgetenv(variable);
    qputenv(variable, QFile::encodeName(webview_dir));
    auto* profile = new QWebEngineProfile(QStringLiteral("quillet"), parent);
    if (was_set)
        qputenv(variable, previous);
    else
        qunsetenv(variable);
    profile->setPersistentStoragePath(webview_dir);
    profile->setCachePath(QDir(webview_dir).filePath("cache"));
    return profile;
}

}  // namespace

WindowRegistry::WindowRegistry(const QString& webview_dir, BridgeHandlers handlers) : handlers_(std::move(handlers)) {
    profile_ = make_profile(webview_dir, this);
    profile_->installUrlSchemeHandler(kAssetScheme, new AssetSchemeHandler(this));
    // The views need nothing beyond their own origin: no local files, no remote pages.
    auto* settings = profile_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

WindowRegistry::~WindowRegistry() {
    // Pages must go before their profile.
    for (auto& [label, window] : windows_) delete window;
    windows_.clear();
}

WebWindow* WindowRegistry::create(const WebWindowOptions& options) {
    if (auto* existing = find(options.label)) return existing;
    auto* window = new WebWindow(options, profile_, &handlers_);
    windows_[options.label] = window;
    return window;
}

WebWindow* WindowRegistry::find(const QString& label) const {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second;
}

WebWindow* WindowRegistry::find(const QWindow* handle) const {
    for (const auto& [label, window] : windows_)
        if (handle && window->windowHandle() == handle) return window;
    return nullptr;
}

void WindowRegistry::relay(const QString& event, const QString& payload) {
    for (auto& [label, window] : windows_) emit window->bridge()->hostEvent(event, payload);
}

Status WindowRegistry::emit_all(std::string_view event, const nlohmann::ordered_json& payload) {
    QString name = QString::fromUtf8(event.data(), static_cast<qsizetype>(event.size()));
    QString text = QString::fromStdString(payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (!QMetaObject::invokeMethod(
            this, [this, name, text] { relay(name, text); }, Qt::QueuedConnection))
        return Error{"event loop unavailable"};
    return ok_status();
}

Status WindowRegistry::emit_to(std::string_view label, std::string_view event, const nlohmann::ordered_json& payload) {
    QString target = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    QString name = QString::fromUtf8(event.data(), static_cast<qsizetype>(event.size()));
    QString text = QString::fromStdString(payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    bool posted = QMetaObject::invokeMethod(
        this,
        [this, target, name, text] {
            if (auto* w = find(target)) emit w->bridge()->hostEvent(name, text);
        },
        Qt::QueuedConnection);
    if (!posted) return Error{"event loop unavailable"};
    return ok_status();
}

}  // namespace quillet
