#pragma once
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/global_hotkeys.hpp"
#include "portal_answer.hpp"

namespace quillet::dbus {

// Hotkeys on a Wayland session, where X11 grabs see only the keys typed into
// X11 windows. Asks the desktop portal whether it offers GlobalShortcuts
// (asynchronously); until it answers, and for good when it does not, the
// hotkeys go to `grabs` and the route is None. With the portal, every change
// of the registered set is bound as a whole in a new portal session (the
// binding text as the preferred trigger, the purpose's description), after
// the current call returns, so that a save's trial and final registrations
// bind once; an empty set closes the session, which frees the keys.
// Activated and Deactivated reach the handlers as press and release.
// Create on the event-loop thread after the application object.
class PortalGlobalShortcuts : public QObject, public GlobalHotkeys {
    Q_OBJECT
public:
    explicit PortalGlobalShortcuts(std::unique_ptr<GlobalHotkeys> grabs);
    ~PortalGlobalShortcuts() override;

    Status unregister_all() override;
    Status register_hotkey(const Hotkey& hotkey, const HotkeyPurpose& purpose, std::function<void(KeyState)> handler) override;
    HotkeyRoute route() const override;
    void on_route_changed(std::function<void()> changed) override;

private slots:
    void on_response(const QDBusMessage& message);
    void on_activated(const QDBusMessage& message);
    void on_deactivated(const QDBusMessage& message);
    void on_shortcuts_changed(const QDBusMessage& message);
    void on_session_closed(const QDBusMessage& message);

private:
    struct Entry {
        std::string id;
        std::string trigger;
        std::string description;
        std::function<void(KeyState)> handler;
    };
    // What a session binds: the entries without their handlers.
    struct Wanted {
        std::string id, trigger, description;
        bool operator==(const Wanted&) const = default;
    };
    enum class Step { CreateSession, BindShortcuts };
    struct Pending {
        Step step;
        unsigned generation;
    };

    void probe();
    void use_portal();
    // Any thread: a bind after the current call returns, once however many changes come first.
    void schedule();
    // On the event-loop thread: binds the wanted set when it differs from the bound one.
    void flush();
    // Sends a request-pattern call; its Response arrives in on_response.
    void request(const QString& method, QList<QVariant> args, Step step);
    void bind(const QString& session);
    void close_session();
    void set_triggers(std::map<std::string, std::string> triggers);
    void deliver(const QDBusMessage& message, KeyState state);

    std::unique_ptr<GlobalHotkeys> grabs_;
    mutable std::mutex mutex_;  // guards the members up to route_kind_
    std::vector<Entry> entries_;
    bool portal_ = false;
    bool flush_posted_ = false;
    std::map<std::string, std::string> triggers_;
    HotkeyRoute::Kind route_kind_ = HotkeyRoute::Kind::None;

    // Event-loop thread only.
    std::function<void()> route_changed_;
    std::vector<Wanted> bound_;  // what the newest session binds or is binding
    unsigned generation_ = 0;    // counts the sessions asked for; answers for older ones are stale
    unsigned next_token_ = 0;
    QString session_;
    std::map<QString, Pending> pending_;  // by request path
};

}  // namespace quillet::dbus
