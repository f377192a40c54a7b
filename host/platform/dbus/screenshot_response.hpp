#pragma once
// The Screenshot portal's answer: the arguments of its Request's Response signal.

#include <QList>
#include <QVariant>
#include <filesystem>

#include "common/result.hpp"

namespace quillet::dbus {

// The local file that holds the picture, from Response (u response, a{sv} results): response 0
// with a `uri` result naming a file on this machine (file: scheme, no other host). Fails with the
// reason otherwise: cancelled (1), ended another way (2), another response, results without a
// usable `uri`, or arguments of other types.
Result<std::filesystem::path> screenshot_file(const QList<QVariant>& response);

}  // namespace quillet::dbus
