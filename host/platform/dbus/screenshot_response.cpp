/*
 * Turns the Screenshot portal's Response arguments into a local file path. screenshot_file checks
 * the response code, then takes the results dictionary either in its D-Bus wire form or as a
 * decoded map. It unwraps the uri value from its variants and accepts it only as an absolute file:
 * URI on this machine.
 */
#include "screenshot_response.hpp"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QDir>
#include <QUrl>
#include <QVariantMap>
#include <fmt/format.h>

#include "common/path_text.hpp"

namespace quillet::dbus {

namespace {

// The results dictionary, whether still in its wire form (as received) or already a map.
std::optional<QVariantMap> results_map(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = qvariant_cast<QDBusArgument>(value);
        // Only a string-to-variant dictionary is decoded; any other signature counts as malformed.
        if (argument.currentSignature() != QLatin1String("a{sv}")) return std::nullopt;
        return qdbus_cast<QVariantMap>(argument);
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) return value.toMap();
    return std::nullopt;
}

QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

}  // namespace

Result<std::filesystem::path> screenshot_file(const QList<QVariant>& response) {
    if (response.size() != 2 || response[0].metaType() != QMetaType::fromType<uint>())
        return Error{"The screenshot portal's answer is malformed"};
    // 0 goes on; 1 and 2 have their own messages; any other code is named, e.g. 3 gives "The
    // screenshot portal answered 3".
    switch (uint code = response[0].toUInt()) {
        case 0: break;
        case 1: return Error{"The screenshot was cancelled"};
        case 2: return Error{"The desktop refused the screenshot"};
        default: return Error{fmt::format("The screenshot portal answered {}", code)};
    }
    auto results = results_map(response[1]);
    if (!results) return Error{"The screenshot portal's answer is malformed"};
    // A missing uri gives an invalid QVariant, which fails the type check below.
    QVariant uri = unwrapped(results->value(QStringLiteral("uri")));
    if (uri.metaType() != QMetaType::fromType<QString>()) return Error{"The screenshot portal named no picture"};
    // StrictMode rejects a uri with invalid characters instead of correcting it.
    QUrl url(uri.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return Error{"The screenshot portal named its picture with a malformed uri"};
    if (url.scheme() != QLatin1String("file"))
        return Error{fmt::format("The screenshot portal named its picture with a {} uri, not a file", url.scheme().toStdString())};
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return Error{"The screenshot portal named a picture on another machine"};
    // The path itself: toLocalFile() would keep a "localhost" host as a network share.
    QString local = url.path(QUrl::FullyDecoded);
    // FullyDecoded turns %20 into a space, so the path is the file's actual name.
    if (!QDir::isAbsolutePath(local)) return Error{"The screenshot portal named its picture with a malformed uri"};
    return path_from_utf8(local.toStdString());
}

}  // namespace quillet::dbus
