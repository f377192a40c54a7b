#pragma once
// The app's windows by label, and event delivery to their views.

#include <QObject>
#include <map>
#include <memory>

#include "platform/events.hpp"
#include "web_window.hpp"

class QWebEngineProfile;
class QWindow;

namespace quillet {

class WindowRegistry : public QObject, public EventSink {
    Q_OBJECT
public:
    // webview_dir: where the web views keep their data; empty for the default.
    WindowRegistry(const QString& webview_dir, BridgeHandlers handlers);
    ~WindowRegistry() override;

    // Creates the window for options.label (once); later calls return the existing one.
    WebWindow* create(const WebWindowOptions& options);
    WebWindow* find(const QString& label) const;
    // The window whose native window this is, or nullptr.
    WebWindow* find(const QWindow* handle) const;

    Status emit_all(std::string_view event, const nlohmann::ordered_json& payload) override;
    Status emit_to(std::string_view label, std::string_view event, const nlohmann::ordered_json& payload) override;

    // Delivers a relayed view event (payload already JSON text) to every view.
    void relay(const QString& event, const QString& payload);

private:
    QWebEngineProfile* profile_;
    BridgeHandlers handlers_;
    std::map<QString, WebWindow*> windows_;
};

}  // namespace quillet
