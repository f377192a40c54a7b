/*
 * Learns the desktop's colour-scheme setting from the portal's Settings interface and reports
 * changes to it, or to the Qt palette, through one handler. watch subscribes to SettingChanged and
 * sends an asynchronous ReadOne, then Read if the portal does not know ReadOne. The first reply,
 * matching signal or failure settles the start and calls the handler once. After that, each
 * setting change and each application palette change calls it again. read returns the last known
 * setting together with the palette's window and text colours.
 */
#include "portal_theme_source.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <spdlog/spdlog.h>

#include "portal_answer.hpp"

namespace quillet::dbus {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
// A portal that has not answered by then counts as absent; a late change still arrives as a signal.
constexpr int kReadTimeoutMs = 3000;

// The setting's number, unwrapped from the variants around it (Read wraps it twice, ReadOne once).
std::optional<uint32_t> setting_value(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = qvariant_cast<QDBusVariant>(value).variant();
    // Any other type, a signed int for example, counts as no setting.
    if (value.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
    return value.toUInt();
}

// Alpha is dropped; Qt channels run from 0 to 255, so the casts keep their values.
Rgb rgb(const QColor& c) { return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())}; }

}  // namespace

PortalThemeSource::PortalThemeSource() = default;

SystemThemeReadings PortalThemeSource::read() {
    QPalette palette = QGuiApplication::palette();
    // The desktop portal states one setting: the panel follows it.
    return {portal_, {rgb(palette.color(QPalette::Window)), rgb(palette.color(QPalette::WindowText))}, std::nullopt};
}

void PortalThemeSource::watch(std::function<void()> handler) {
    // Stored first: settle and changed call it, possibly from the calls below.
    handler_ = std::move(handler);
    // Filters on the application object see every event; only its palette change is acted on.
    qApp->installEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        spdlog::debug("No session bus for the desktop portal: {}", bus.lastError().message().toStdString());
        // Without a bus no answer can come, so the start settles at once with no setting.
        settle();
        return;
    }
    // A failed subscription is only logged; the read below still runs, but later changes of the
    // setting will not be seen.
    if (!bus.connect(kPortalService, kPortalPath, kInterface, QStringLiteral("SettingChanged"), this, SLOT(on_setting_changed(QDBusMessage))))
        spdlog::warn("Cannot follow the desktop portal's settings: {}", bus.lastError().message().toStdString());
    ask(QStringLiteral("ReadOne"));
}

void PortalThemeSource::ask(const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kInterface, method);
    call << kNamespace << kKey;
    // The watcher is parented to this object, and the lambda deletes it once it has finished.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        on_reply(method, watcher->reply());
    });
}

void PortalThemeSource::on_reply(const QString& method, const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Only ReadOne's UnknownMethod means an older portal and leads to a retry with Read; any
        // other error, including one from Read, settles with no setting.
        if (method == QStringLiteral("ReadOne") && reply.errorName() == kUnknownMethod) {
            ask(QStringLiteral("Read"));
            return;
        }
        spdlog::debug("The desktop portal gave no colour scheme: {}", reply.errorMessage().toStdString());
        settle();
        return;
    }
    // A change announced meanwhile is newer than this answer.
    if (!settled_ && !reply.arguments().isEmpty()) portal_ = setting_value(reply.arguments().constFirst());
    // Does nothing if a signal or an earlier failure already settled the start.
    settle();
}

void PortalThemeSource::on_setting_changed(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // Signals for other namespaces or keys, or with a different argument count, are ignored.
    if (args.size() != 3 || args[0].toString() != kNamespace || args[1].toString() != kKey) return;
    portal_ = setting_value(args[2]);
    // Before the start has settled, the signal settles it rather than reporting a change, so the
    // handler fires once either way.
    if (!settled_)
        settle();
    else
        changed();
}

bool PortalThemeSource::eventFilter(QObject* watched, QEvent* event) {
    // Palette changes before the start settles are not reported, because settling reports the
    // palette then. Returning false lets every event go on to its target.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && settled_) changed();
    return false;
}

void PortalThemeSource::settle() {
    // Makes the first settle the only one: a late reply after a signal or a failure does not call
    // the handler again.
    if (settled_) return;
    settled_ = true;
    changed();
}

void PortalThemeSource::changed() {
    if (handler_) handler_();
}

}  // namespace quillet::dbus
