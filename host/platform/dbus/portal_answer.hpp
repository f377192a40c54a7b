#pragma once
// The desktop portal's request pattern, decoded without a bus: a method call
// answers at once with a request object, whose Response signal later carries
// the outcome (0 granted, 1 cancelled by the user, 2 ended otherwise) and a
// dictionary of results. Values arrive here as plain Qt values (plain_value()).

#include <QString>
#include <QVariant>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace quillet::dbus {

// Where the desktop portal lives on the session bus.
inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// A value read from a message with every D-Bus container unpacked: arrays and
// structures as QVariantList, dictionaries as QVariantMap (string keys),
// variants as their content, object paths as QString.
QVariant plain_value(const QVariant& value);

// The object path of the request `token` that the bus client `sender` (its unique name) makes.
QString request_path(const QString& sender, const QString& token);

struct PortalAnswer {
    enum class Outcome { Granted, Cancelled, Ended, Malformed };
    Outcome outcome = Outcome::Malformed;
    QVariantMap results;
    std::string problem;  // Malformed: what is wrong
};

// Response(u response, a{sv} results), as plain values.
PortalAnswer decode_response(const QVariantList& args);

// The "session_handle" result of CreateSession.
Result<QString> session_handle(const QVariantMap& results);

struct BoundShortcut {
    std::string id;
    std::string trigger;  // as the desktop describes it; empty when it gives none
    bool operator==(const BoundShortcut&) const = default;
};

// An a(sa{sv}) list of shortcuts with their "trigger_description", as BindShortcuts
// answers in its "shortcuts" result and ShortcutsChanged carries.
Result<std::vector<BoundShortcut>> bound_shortcuts(const QVariant& list);

}  // namespace quillet::dbus
