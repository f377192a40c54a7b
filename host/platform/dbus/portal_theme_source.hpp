#pragma once
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include "platform/system_theme_source.hpp"

namespace quillet::dbus {

// Reads `color-scheme` of the settings namespace `org.freedesktop.appearance`
// from the XDG desktop portal on the session bus (asynchronously, so start-up
// never waits for a portal) and follows its SettingChanged signal; the Qt
// palette is read as it is and followed through the application's palette
// change events. Create on the event-loop thread after the application object.
class PortalThemeSource : public QObject, public SystemThemeSource {
    Q_OBJECT
public:
    PortalThemeSource();
    SystemThemeReadings read() override;
    void watch(std::function<void()> handler) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // SettingChanged(namespace, key, value), received whole.
    void on_setting_changed(const QDBusMessage& message);

private:
    // Asks the portal with ReadOne, or with the older Read when the portal lacks ReadOne.
    void ask(const QString& method);
    void on_reply(const QString& method, const QDBusMessage& reply);
    // The first answer (or the knowledge that none comes) settles the start; later ones are changes.
    void settle();
    void changed();

    std::optional<uint32_t> portal_;
    bool settled_ = false;
    std::function<void()> handler_;
};

}  // namespace quillet::dbus
