/*
 * Binds the host's global hotkeys through the desktop portal's GlobalShortcuts interface when the
 * portal answers, and otherwise through the wrapped X11 grabs. The constructor probes the portal
 * asynchronously, and a successful reply runs use_portal, which subscribes to the portal's
 * signals, drops the grabs and switches the route. register_hotkey and unregister_all edit
 * entries_ under the mutex and queue one flush. The flush replaces the whole session:
 * CreateSession first, then BindShortcuts from its Response, then the bound triggers become the
 * route. A generation counter marks the responses of superseded rounds as stale, and Activated and
 * Deactivated signals for the current session reach the matching entry's handler.
 */
#include "portal_global_shortcuts.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMetaObject>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <spdlog/spdlog.h>

#include "common/printable_text.hpp"
#include "core/desktop_key_text.hpp"

namespace quillet::dbus {

// One shortcut of BindShortcuts: (s id, a{sv} {description, preferred_trigger}).
struct PortalShortcut {
    QString id;
    QVariantMap options;
};

// Writes the fields in the order of the (s a{sv}) signature: the id first, then the options.
QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& shortcut) {
    arg.beginStructure();
    arg << shortcut.id << shortcut.options;
    arg.endStructure();
    return arg;
}

// qDBusRegisterMetaType needs this reader as well as the writer. It reads the same two fields in
// the same order.
const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& shortcut) {
    arg.beginStructure();
    arg >> shortcut.id >> shortcut.options;
    arg.endStructure();
    return arg;
}

}  // namespace quillet::dbus

// Lets QVariant hold PortalShortcut, which the QVariant::fromValue of the list in bind() relies
// on.
Q_DECLARE_METATYPE(quillet::dbus::PortalShortcut)

namespace quillet::dbus {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// A portal that has not answered by then counts as absent.
constexpr int kProbeTimeoutMs = 3000;

QString text(const std::string& s) { return QString::fromStdString(s); }

// Example: triggers {a: x, b: y} give "a = x, b = y", in the id order std::map keeps, with each
// trigger passed through printable_text.
std::string describe(const std::map<std::string, std::string>& triggers) {
    std::vector<std::string> parts;
    for (const auto& [id, trigger] : triggers) parts.push_back(fmt::format("{} = {}", id, printable_text(trigger)));
    return fmt::format("{}", fmt::join(parts, ", "));
}

}  // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(std::unique_ptr<GlobalHotkeys> grabs) : grabs_(std::move(grabs)) {
    // Both the element type and the list type must be registered before bind() marshals a
    // QList<PortalShortcut>.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // The probe only sends the call. Registrations go to the X11 grabs until its reply lets
    // use_portal set portal_.
    probe();
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() { close_session(); }

void PortalGlobalShortcuts::probe() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the portal is never tried and the grabs stay in use.
    if (!bus.isConnected()) {
        spdlog::info("No session bus for the desktop portal's global shortcuts; hotkeys see only X11 windows");
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Any reply that is not an error counts as a portal being present. The version value itself is
    // not read.
    call << kInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kProbeTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            spdlog::info("No desktop portal for global shortcuts ({}); hotkeys see only X11 windows",
                         printable_text(reply.errorMessage().toStdString()));
            return;
        }
        use_portal();
    });
}

void PortalGlobalShortcuts::use_portal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // These subscriptions are not tied to a session, so deliver and on_shortcuts_changed filter
    // the signals by session handle.
    bus.connect(kPortalService, kPortalPath, kInterface, QStringLiteral("Activated"), this, SLOT(on_activated(QDBusMessage)));
    bus.connect(kPortalService, kPortalPath, kInterface, QStringLiteral("Deactivated"), this, SLOT(on_deactivated(QDBusMessage)));
    bus.connect(kPortalService, kPortalPath, kInterface, QStringLiteral("ShortcutsChanged"), this, SLOT(on_shortcuts_changed(QDBusMessage)));
    {
        std::lock_guard lock(mutex_);
        portal_ = true;
        route_kind_ = HotkeyRoute::Kind::Portal;
        // This flush moves the entries registered while the grabs were in use over to the portal.
        schedule();
    }
    // The grabs let go: the portal's keys would otherwise reach both.
    if (auto dropped = grabs_->unregister_all(); !dropped) spdlog::warn("Failed to release the X11 hotkeys: {}", dropped.error());
    spdlog::info("Global shortcuts through the desktop portal");
    // The route callback runs outside the mutex.
    if (route_changed_) route_changed_();
}

Status PortalGlobalShortcuts::unregister_all() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    // With the portal, the queued flush finds no entries and closes the session.
    if (!portal_) return grabs_->unregister_all();
    schedule();
    return ok_status();
}

Status PortalGlobalShortcuts::register_hotkey(const Hotkey& hotkey, const HotkeyPurpose& purpose, std::function<void(KeyState)> handler) {
    std::lock_guard lock(mutex_);
    if (!portal_) {
        // A failed grab returns before entries_ changes. On the portal path the portal's own
        // answer, which arrives later, decides what is bound.
        Status grabbed = grabs_->register_hotkey(hotkey, purpose, handler);
        if (!grabbed) return grabbed;
    }
    // An id appears at most once. Registering it again replaces the earlier entry and moves it to
    // the end.
    std::erase_if(entries_, [&](const Entry& e) { return e.id == purpose.id; });
    entries_.push_back({purpose.id, portal_trigger(hotkey), purpose.description, std::move(handler)});
    if (portal_) schedule();
    return ok_status();
}

HotkeyRoute PortalGlobalShortcuts::route() const {
    std::lock_guard lock(mutex_);
    return {route_kind_, triggers_};
}

void PortalGlobalShortcuts::on_route_changed(std::function<void()> changed) { route_changed_ = std::move(changed); }

// At most one flush is queued at a time, so a burst of registrations leads to a single rebinding.
void PortalGlobalShortcuts::schedule() {
    // Called with the mutex held.
    if (flush_posted_) return;
    flush_posted_ = true;
    QMetaObject::invokeMethod(this, &PortalGlobalShortcuts::flush, Qt::QueuedConnection);
}

void PortalGlobalShortcuts::flush() {
    std::vector<Wanted> wanted;
    {
        std::lock_guard lock(mutex_);
        flush_posted_ = false;
        // Only the id, trigger and description are copied for binding, and the handlers stay in
        // entries_.
        for (const auto& e : entries_) wanted.push_back({e.id, e.trigger, e.description});
    }
    // An unchanged set is skipped while it is empty, a request is in flight or a session exists.
    // An unchanged set with none of these, for example after a refused or cancelled request, is
    // asked for again.
    if (wanted == bound_ && (wanted.empty() || !pending_.empty() || !session_.isEmpty())) return;
    bound_ = wanted;
    // The new generation marks every response still outstanding from earlier rounds as stale in
    // on_response.
    ++generation_;
    // The old session is closed and the triggers are cleared before the new session is requested,
    // so the route never shows the previous bindings in between.
    close_session();
    set_triggers({});
    if (wanted.empty()) return;
    // Example: generation 3 asks for the session handle token "quillet3".
    QVariantMap options{{QStringLiteral("session_handle_token"), QStringLiteral("quillet%1").arg(generation_)}};
    request(QStringLiteral("CreateSession"), {options}, Step::CreateSession);
}

void PortalGlobalShortcuts::request(const QString& method, QList<QVariant> args, Step step) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // next_token_ only grows, so each request gets its own token and object path.
    QString token = QStringLiteral("quillet%1").arg(++next_token_);
    QString path = request_path(bus.baseService(), token);
    // Listen before asking: the answer may come before the call returns.
    bus.connect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), this, SLOT(on_response(QDBusMessage)));
    // Records the step and generation that on_response needs in order to handle this request's
    // answer.
    pending_[path] = {step, generation_};
    // The last argument must be the options dictionary. handle_token makes the portal create the
    // request object at the path computed above.
    QVariantMap options = args.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    args.push_back(options);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kInterface, method);
    call.setArguments(args);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method, path] {
        watcher->deleteLater();
        QDBusMessage reply = watcher->reply();
        // A refused call gets no Response, so its pending entry and signal subscription are
        // dropped here.
        if (reply.type() == QDBusMessage::ErrorMessage) {
            spdlog::warn("The desktop portal refused {}: {}", method.toStdString(), printable_text(reply.errorMessage().toStdString()));
            pending_.erase(path);
            QDBusConnection::sessionBus().disconnect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), this,
                                                     SLOT(on_response(QDBusMessage)));
        }
    });
}

void PortalGlobalShortcuts::on_response(const QDBusMessage& message) {
    QString path = message.path();
    // Each request path answers once, so its subscription ends with the first Response.
    QDBusConnection::sessionBus().disconnect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), this,
                                             SLOT(on_response(QDBusMessage)));
    auto found = pending_.find(path);
    // Paths that are no longer pending, such as refused calls, are ignored.
    if (found == pending_.end()) return;
    Pending pending = found->second;
    pending_.erase(found);

    QVariantList args;
    for (const QVariant& arg : message.arguments()) args.push_back(plain_value(arg));
    PortalAnswer answer = decode_response(args);
    // Stale means a flush began a newer round after this request was sent.
    const bool stale = pending.generation != generation_;
    const char* what = pending.step == Step::CreateSession ? "a shortcuts session" : "the shortcuts";
    switch (answer.outcome) {
        case PortalAnswer::Outcome::Granted: break;
        case PortalAnswer::Outcome::Cancelled:
            // Cancelled and ended requests are reported only for the current round, while
            // malformed answers are always reported.
            if (!stale) spdlog::warn("The desktop portal's request for {} was cancelled by the user", what);
            return;
        case PortalAnswer::Outcome::Ended:
            if (!stale) spdlog::warn("The desktop portal's request for {} ended without them", what);
            return;
        case PortalAnswer::Outcome::Malformed:
            spdlog::warn("The desktop portal answered the request for {} with a malformed response: {}", what, answer.problem);
            return;
    }
    if (pending.step == Step::CreateSession) {
        auto handle = session_handle(answer.results);
        if (!handle) {
            spdlog::warn("The desktop portal answered the request for {} with a malformed response: {}", what, handle.error());
            return;
        }
        // The handle is checked before staleness, so a stale session can still be closed by its
        // handle.
        if (stale) {
            // A newer set is on its way: this session is not needed.
            QDBusConnection::sessionBus().asyncCall(
                QDBusMessage::createMethodCall(kPortalService, handle.value(), kSessionInterface, QStringLiteral("Close")));
            return;
        }
        // The Closed subscription lets on_session_closed notice when the desktop ends this
        // session.
        session_ = handle.value();
        QDBusConnection::sessionBus().connect(kPortalService, session_, kSessionInterface, QStringLiteral("Closed"), this,
                                              SLOT(on_session_closed(QDBusMessage)));
        // bind sends bound_, which is the set this generation wants.
        bind(session_);
        return;
    }
    // The session of a stale BindShortcuts answer was already closed by a later flush, so its
    // triggers are dropped.
    if (stale) return;
    // A missing shortcuts result counts as an empty list.
    auto bound = bound_shortcuts(answer.results.value(QStringLiteral("shortcuts"), QVariantList{}));
    if (!bound) {
        spdlog::warn("The desktop portal answered the request for {} with a malformed response: {}", what, bound.error());
        return;
    }
    std::map<std::string, std::string> triggers;
    // When an id repeats, the last trigger for it wins.
    for (const auto& shortcut : bound.value()) triggers[shortcut.id] = shortcut.trigger;
    spdlog::info("Global shortcuts bound by the desktop portal: {}", describe(triggers));
    set_triggers(std::move(triggers));
}

void PortalGlobalShortcuts::bind(const QString& session) {
    // Each trigger is sent as preferred_trigger, and the triggers actually bound come back in the
    // Response handled by on_response.
    QList<PortalShortcut> shortcuts_to_bind;
    for (const auto& w : bound_)
        shortcuts_to_bind.push_back(
            {text(w.id), {{QStringLiteral("description"), text(w.description)}, {QStringLiteral("preferred_trigger"), text(w.trigger)}}});
    // The arguments are the session's object path, the shortcuts, an empty parent window, and an
    // options dictionary that request() fills with the handle token.
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts_to_bind), QString(), QVariantMap{}}, Step::BindShortcuts);
}

void PortalGlobalShortcuts::close_session() {
    if (session_.isEmpty()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The Closed subscription is dropped first, so closing this session does not reach
    // on_session_closed.
    bus.disconnect(kPortalService, session_, kSessionInterface, QStringLiteral("Closed"), this, SLOT(on_session_closed(QDBusMessage)));
    bus.asyncCall(QDBusMessage::createMethodCall(kPortalService, session_, kSessionInterface, QStringLiteral("Close")));
    // With the handle cleared, deliver and on_shortcuts_changed ignore the old session's signals.
    session_.clear();
}

void PortalGlobalShortcuts::on_session_closed(const QDBusMessage& message) {
    // Closures of sessions that were already replaced are ignored.
    if (message.path() != session_) return;
    spdlog::warn("The desktop portal closed the global shortcuts session");
    session_.clear();
    // Clearing bound_ keeps a later flush from treating the unchanged set as already bound.
    bound_.clear();
    set_triggers({});
}

void PortalGlobalShortcuts::set_triggers(std::map<std::string, std::string> triggers) {
    {
        std::lock_guard lock(mutex_);
        // An unchanged map sends no route notice, and the callback runs outside the mutex.
        if (triggers_ == triggers) return;
        triggers_ = std::move(triggers);
    }
    if (route_changed_) route_changed_();
}

void PortalGlobalShortcuts::deliver(const QDBusMessage& message, KeyState state) {
    const QList<QVariant> args = message.arguments();
    // The arguments start with the session handle and the shortcut id. Signals for another
    // session, or with fewer than two arguments, are dropped.
    if (args.size() < 2 || session_.isEmpty() || plain_value(args[0]).toString() != session_) return;
    std::string id = args[1].toString().toStdString();
    std::function<void(KeyState)> handler;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            if (e.id == id) handler = e.handler;
    }
    if (handler) handler(state);
}

void PortalGlobalShortcuts::on_activated(const QDBusMessage& message) { deliver(message, KeyState::Pressed); }
void PortalGlobalShortcuts::on_deactivated(const QDBusMessage& message) { deliver(message, KeyState::Released); }

void PortalGlobalShortcuts::on_shortcuts_changed(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // The signal must carry exactly the session handle and the new list.
    if (args.size() != 2 || session_.isEmpty() || plain_value(args[0]).toString() != session_) return;
    // The list is made plain first, because bound_shortcuts expects a QVariantList.
    auto bound = bound_shortcuts(plain_value(args[1]));
    if (!bound) {
        spdlog::warn("The desktop portal announced changed shortcuts in a malformed signal: {}", bound.error());
        return;
    }
    std::map<std::string, std::string> triggers;
    for (const auto& shortcut : bound.value()) triggers[shortcut.id] = shortcut.trigger;
    spdlog::info("The desktop changed the global shortcuts: {}", describe(triggers));
    set_triggers(std::move(triggers));
}

}  // namespace quillet::dbus
