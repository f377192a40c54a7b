#pragma once
// A desktop portal method that answers through a Request object: the call,
// then the wait for that object's Response signal, on the calling thread.

#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>
#include <chrono>

#include "common/result.hpp"
#include "portal_answer.hpp"

namespace quillet::dbus {

// A fresh value for a call's `handle_token` option: letters, digits and underscores only.
QString new_handle_token();

// Called on a thread that may wait (not the event loop's): makes `call`, whose options carry
// `handle_token` = `token`, on the session bus and waits until its Request answers or `timeout`
// passes. The arguments of Response (u response, a{sv} results); fails when there is no session
// bus, when the portal refuses the call or answers it with no Request, or when no answer comes
// in time (the Request is then closed).
Result<QList<QVariant>> portal_request(const QDBusMessage& call, const QString& token, std::chrono::milliseconds timeout);

}  // namespace quillet::dbus
