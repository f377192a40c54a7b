/*
 * Makes a desktop portal call that answers through a Request object, and waits for that object's
 * Response on the calling thread. portal_request subscribes a ResponseCatcher to the expected
 * Request path before sending the call. It subscribes again if the portal returns a different
 * handle, then runs the catcher's own event loop until Response arrives or the deadline passes.
 * Each Subscription holds the connection for as long as it lives, so replacing it or returning
 * from the function disconnects it.
 */
#include "portal_request.hpp"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <fmt/format.h>

#include "common/printable_text.hpp"

namespace quillet::dbus {

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

// Receives the Response signal on the waiting thread and ends its wait.
class ResponseCatcher : public QObject {
    Q_OBJECT
public:
    QEventLoop loop;
    std::optional<QList<QVariant>> arguments;

public slots:
    void on_response(const QDBusMessage& message) {
        // Only the first Response is kept; later signals for the same Request are ignored.
        if (arguments) return;
        arguments = message.arguments();
        loop.quit();
    }
};

// Listens to one Request object for as long as it lives.
class Subscription {
public:
    Subscription(QDBusConnection bus, QString path, ResponseCatcher& catcher)
        : bus_(std::move(bus)), path_(std::move(path)), catcher_(catcher) {
        // A failed connect is only recorded here; portal_request checks connected() once the real
        // handle is known, so a first subscription that gets replaced may fail without harm.
        connected_ = bus_.connect(kPortalService, path_, kRequestInterface, kResponse, &catcher_, SLOT(on_response(QDBusMessage)));
    }
    ~Subscription() {
        // Disconnects only a connection that succeeded, with the same arguments, so the catcher
        // receives nothing after this object is gone.
        if (connected_) bus_.disconnect(kPortalService, path_, kRequestInterface, kResponse, &catcher_, SLOT(on_response(QDBusMessage)));
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    bool connected() const { return connected_; }
    const QString& path() const { return path_; }

private:
    QDBusConnection bus_;
    QString path_;
    ResponseCatcher& catcher_;
    bool connected_ = false;
};

}  // namespace

// 64 random bits as 16 zero-padded hex digits after the prefix, so the token keeps to letters,
// digits and underscores as the header promises.
QString new_handle_token() { return QStringLiteral("quillet_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')); }

Result<QList<QVariant>> portal_request(const QDBusMessage& call, const QString& token, std::chrono::milliseconds timeout) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return Error{fmt::format("No session bus: {}", printable_text(bus.lastError().message().toStdString()))};
    // One deadline covers both the blocking call and the wait for Response, so the whole request
    // lasts about timeout at most.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    ResponseCatcher catcher;
    // Listening before the call: the answer may come before the call returns.
    auto subscription = std::make_unique<Subscription>(bus, request_path(bus.baseService(), token), catcher);
    // The call may use the full budget; whatever it uses is taken from the wait below.
    QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(timeout.count()));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return Error{fmt::format("The desktop portal refused the request: {}", printable_text(reply.errorMessage().toStdString()))};
    QList<QVariant> handle_reply = reply.arguments();
    if (handle_reply.isEmpty() || handle_reply.constFirst().metaType() != QMetaType::fromType<QDBusObjectPath>())
        return Error{"The desktop portal answered the request without a Request object"};
    QString handle = qvariant_cast<QDBusObjectPath>(handle_reply.constFirst()).path();
    // A portal older than handle tokens names its Request otherwise.
    if (handle != subscription->path()) subscription = std::make_unique<Subscription>(bus, handle, catcher);
    if (!subscription->connected())
        return Error{fmt::format("Cannot listen to the desktop portal: {}", printable_text(bus.lastError().message().toStdString()))};

    // Time left for the wait; if the call used it all, this is zero or negative and no wait
    // happens.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A Response that has already arrived needs no loop.
    if (!catcher.arguments && left.count() > 0) {
        // The timer ends the loop at the deadline; a Response ends it sooner through on_response.
        QTimer::singleShot(left, &catcher.loop, &QEventLoop::quit);
        catcher.loop.exec();
    }
    if (catcher.arguments) return *catcher.arguments;
    // No answer in time: the Request is asked to Close without waiting for a reply, and the error
    // gives the timeout in whole seconds (30000 ms reads 30 s).
    bus.send(QDBusMessage::createMethodCall(kPortalService, handle, kRequestInterface, QStringLiteral("Close")));
    return Error{fmt::format("The desktop portal did not answer within {} s", timeout.count() / 1000)};
}

}  // namespace quillet::dbus

#include "portal_request.moc"
