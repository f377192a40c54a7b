/*
 * Unpacks D-Bus message values into plain Qt values and decodes the portal's answers from them.
 * plain_value unwraps variants and object paths itself and hands containers to plain_argument,
 * which calls plain_value again on every element. decode_response, session_handle and
 * bound_shortcuts expect values that have already been through plain_value. They report a wrong
 * shape as a Malformed answer or an Error with a short reason and do not throw.
 */
#include "portal_answer.hpp"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <fmt/format.h>

namespace quillet::dbus {

namespace {

// Reads the argument at the stream's current position. asVariant advances the stream, so each loop
// below consumes exactly one element per turn.
QVariant plain_argument(const QDBusArgument& arg) {
    switch (arg.currentType()) {
        // Basic values still go through plain_value, so an object path ends up as its text.
        case QDBusArgument::BasicType: return plain_value(arg.asVariant());
        case QDBusArgument::VariantType: {
            QDBusVariant inner;
            arg >> inner;
            return plain_value(inner.variant());
        }
        case QDBusArgument::ArrayType: {
            QVariantList items;
            // Nested containers come back from asVariant as QDBusArgument, and plain_value unpacks
            // them again.
            arg.beginArray();
            while (!arg.atEnd()) items.push_back(plain_value(arg.asVariant()));
            arg.endArray();
            return items;
        }
        case QDBusArgument::StructureType: {
            QVariantList fields;
            arg.beginStructure();
            while (!arg.atEnd()) fields.push_back(plain_value(arg.asVariant()));
            arg.endStructure();
            return fields;
        }
        case QDBusArgument::MapType: {
            QVariantMap entries;
            arg.beginMap();
            while (!arg.atEnd()) {
                arg.beginMapEntry();
                QVariant key = plain_value(arg.asVariant());
                QVariant value = plain_value(arg.asVariant());
                arg.endMapEntry();
                // Every key is stored as its text, and insert replaces an earlier entry with the
                // same text.
                entries.insert(key.toString(), value);
            }
            arg.endMap();
            return entries;
        }
        // Map entries are read only inside the MapType case. These types, and any other, give an
        // invalid QVariant.
        case QDBusArgument::MapEntryType:
        case QDBusArgument::UnknownType: break;
    }
    return {};
}

// Exact type test: a value that merely converts to text does not count.
bool is_string(const QVariant& v) { return v.metaType() == QMetaType::fromType<QString>(); }

}  // namespace

QVariant plain_value(const QVariant& value) {
    // Each branch unwraps one layer, and a variant holding another variant recurses down to its
    // innermost value.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) return plain_argument(qvariant_cast<QDBusArgument>(value));
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) return plain_value(qvariant_cast<QDBusVariant>(value).variant());
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) return qvariant_cast<QDBusObjectPath>(value).path();
    return value;
}

// Example: sender ":1.42" and token "quillet3" give kPortalPath followed by
// "/request/1_42/quillet3". The leading colon is dropped and dots become underscores.
QString request_path(const QString& sender, const QString& token) {
    QString name = sender.startsWith(u':') ? sender.mid(1) : sender;
    name.replace(u'.', u'_');
    return kPortalPath + QStringLiteral("/request/%1/%2").arg(name, token);
}

PortalAnswer decode_response(const QVariantList& args) {
    using Outcome = PortalAnswer::Outcome;
    // The shape is checked before the code is read, and a Malformed answer carries no results.
    if (args.size() != 2) return {Outcome::Malformed, {}, fmt::format("{} arguments instead of 2", args.size())};
    if (args[0].metaType() != QMetaType::fromType<uint>()) return {Outcome::Malformed, {}, "the response code is not a number"};
    if (args[1].metaType() != QMetaType::fromType<QVariantMap>()) return {Outcome::Malformed, {}, "the results are not a dictionary"};
    QVariantMap results = args[1].toMap();
    // Any code other than 0, 1 or 2 is Malformed, and the message names the code.
    switch (args[0].toUInt()) {
        case 0: return {Outcome::Granted, results, {}};
        case 1: return {Outcome::Cancelled, results, {}};
        case 2: return {Outcome::Ended, results, {}};
        default: return {Outcome::Malformed, {}, fmt::format("unknown response code {}", args[0].toUInt())};
    }
}

Result<QString> session_handle(const QVariantMap& results) {
    QVariant handle = results.value(QStringLiteral("session_handle"));
    // A missing key gives an invalid QVariant, which fails is_string. An empty handle is refused
    // as well.
    if (!is_string(handle) || handle.toString().isEmpty()) return Error{"no session handle in the results"};
    return handle.toString();
}

Result<std::vector<BoundShortcut>> bound_shortcuts(const QVariant& list) {
    // The first item that is not an id string with a dictionary fails the whole list.
    if (list.metaType() != QMetaType::fromType<QVariantList>()) return Error{"the shortcuts are not a list"};
    std::vector<BoundShortcut> bound;
    for (const QVariant& item : list.toList()) {
        QVariantList fields = item.toList();
        if (item.metaType() != QMetaType::fromType<QVariantList>() || fields.size() != 2 || !is_string(fields[0]) ||
            fields[1].metaType() != QMetaType::fromType<QVariantMap>())
            return Error{"a shortcut is not an id with a dictionary"};
        QVariant trigger = fields[1].toMap().value(QStringLiteral("trigger_description"));
        // A missing description is allowed and gives an empty trigger, but one that is present
        // must be text.
        if (trigger.isValid() && !is_string(trigger)) return Error{"a trigger description is not text"};
        bound.push_back({fields[0].toString().toStdString(), trigger.toString().toStdString()});
    }
    return bound;
}

}  // namespace quillet::dbus
