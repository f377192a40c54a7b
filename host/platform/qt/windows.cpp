#include "windows.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QWebEngineProfile>

#include "asset_scheme.hpp"

namespace quillet {

WindowRegistry::WindowRegistry(const QString& webview_dir, BridgeHandlers handlers) : handlers_(std::move(handlers)) {
    profile_ = new QWebEngineProfile(QStringLiteral("quillet"), this);
    if (!webview_dir.isEmpty()) {
        profile_->setPersistentStoragePath(webview_dir);
        profile_->setCachePath(QDir(webview_dir).filePath("cache"));
    }
    profile_->installUrlSchemeHandler(kAssetScheme, new AssetSchemeHandler(this));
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

void WindowRegistry::relay(const QString& event, const QString& payload) {
    for (auto& [label, window] : windows_) emit window->bridge()->hostEvent(event, payload);
}

Status WindowRegistry::emit_all(std::string_view event, const nlohmann::ordered_json& payload) {
    QString name = QString::fromUtf8(event.data(), static_cast<qsizetype>(event.size()));
    QString text = QString::fromStdString(payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (!QMetaObject::invokeMethod(this, [this, name, text] { relay(name, text); }, Qt::QueuedConnection))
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
