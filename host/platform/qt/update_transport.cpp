/*
 * Fetches one URL with Qt Network, blocking the calling thread in a local QEventLoop until the
 * reply finishes. Each redirect is checked against the request's rule before it is followed, and
 * the body is read as chunks arrive, capped first by the request's maximum and then by the
 * announced length. Qt's transfer timeout, an overall deadline and a poll of the cancel flag all
 * race the transfer. The deadline and the poll record a reason before they abort, and that reason
 * outranks Qt's own error when the result is built.
 */
#include "update_transport.hpp"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <fmt/format.h>
#include <optional>

namespace quillet {

namespace {

constexpr int kMaxRedirects = 5;
// How often a fetch looks whether Quillet is ending.
constexpr int kCancelPollMs = 100;
constexpr const char* kCancelled = "Quillet is shutting down";
// What Qt may hold of a body not read yet: the memory of a fetch stays near
// this plus the body itself, however fast the server sends.
constexpr qint64 kReadBufferBytes = 1 << 20;

// An absent, unparsable or negative Content-Length all count as not announced.
std::optional<uint64_t> content_length(QNetworkReply* reply) {
    bool ok = false;
    qlonglong length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (!ok || length < 0) return std::nullopt;
    return static_cast<uint64_t>(length);
}

// Status 0 (no HTTP status yet) counts as failure, so take() ignores the body until a 2xx status
// arrives.
bool is_success(QNetworkReply* reply) {
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

}  // namespace

Result<std::string> QtUpdateTransport::fetch(const FetchRequest& request) {
    if (cancelled_) return Error{kCancelled};
    // The starting address is checked before any connection is made.
    if (auto allowed = request.allowed(request.url); !allowed) return Error{allowed.error()};
    QNetworkAccessManager manager;
    QNetworkRequest net_request(QUrl(QString::fromStdString(request.url), QUrl::StrictMode));
    // With this policy, Qt follows a redirect only after the redirected handler below emits
    // redirectAllowed.
    net_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    net_request.setMaximumRedirectsAllowed(kMaxRedirects);
    net_request.setTransferTimeout(static_cast<int>(stall_timeout_.count()));
    net_request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quillet updater"));
    // Compressed transfer would make the announced length differ from the bytes counted.
    net_request.setRawHeader("Accept-Encoding", "identity");
    if (!extra_ca_file_.empty()) {
        auto extra = QSslCertificate::fromPath(QString::fromStdString(extra_ca_file_), QSsl::Pem);
        if (extra.isEmpty()) return Error{fmt::format("no certificates in {}", extra_ca_file_)};
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extra);
        net_request.setSslConfiguration(tls);
    }

    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = manager.get(net_request);
    reply->setReadBufferSize(kReadBufferBytes);
    QEventLoop loop;
    std::string body;
    std::optional<std::string> failure;
    std::optional<uint64_t> announced;
    bool started = false;
    uint64_t cap = request.max_bytes;

    // The overall deadline: the floor until the headers tell the size, then the time that size allows.
    std::chrono::milliseconds time_allowed = request.time_allowed(0);
    QTimer deadline;
    deadline.setSingleShot(true);
    // The `failure` check keeps the first reason when another check has already aborted. abort()
    // emits finished, which ends the loop.
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        if (failure) return;
        failure = fmt::format("the transfer did not finish within {} ms", time_allowed.count());
        reply->abort();
    });
    auto arm_deadline = [&] {
        // The time left is measured from the start of the fetch, not from now. For example, with
        // 60000 ms allowed and 5000 ms gone when the headers arrive, the timer is set to 55000 ms.
        // Zero fires at once, and the clamp fits the value into QTimer's int.
        auto left = time_allowed.count() - clock.elapsed();
        deadline.start(static_cast<int>(std::clamp<qint64>(left, 0, std::numeric_limits<int>::max())));
    };
    arm_deadline();

    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& url) {
        auto allowed = request.allowed(url.toString(QUrl::FullyEncoded).toStdString());
        if (allowed) {
            emit reply->redirectAllowed();
            return;
        }
        failure = allowed.error();
        reply->abort();
    });
    auto take = [&] {
        // Bodies of non-2xx responses are never collected; their status is reported after the
        // loop.
        if (failure || !is_success(reply)) return;
        if (!started) {
            started = true;
            announced = content_length(reply);
            // For example, a maximum of 10000 bytes against an announced 12000 fails before a
            // single byte is read.
            if (announced && *announced > request.max_bytes) {
                failure = fmt::format("the file is larger than expected ({} bytes)", *announced);
                reply->abort();
                return;
            }
            if (!announced && request.length_required) {
                failure = "the server did not announce the file's size";
                reply->abort();
                return;
            }
            if (announced) {
                // Narrowing the cap to the announced size catches a server that sends more than it
                // announced while the transfer is still running.
                cap = *announced;
                body.reserve(*announced);
            }
            time_allowed = request.time_allowed(cap);
            arm_deadline();
            if (request.on_started) request.on_started(announced);
        }
        QByteArray chunk = reply->readAll();
        // For example, with a cap of 1000, a body of 900 and a chunk of 200, 1100 exceeds the cap
        // and the fetch fails.
        if (body.size() + static_cast<uint64_t>(chunk.size()) > cap) {
            failure = "the file is larger than expected";
            reply->abort();
            return;
        }
        body.append(chunk.constData(), static_cast<size_t>(chunk.size()));
        if (request.on_chunk && !chunk.isEmpty()) request.on_chunk(static_cast<uint64_t>(chunk.size()));
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancel_poll;
    // No signal wakes the loop when another thread sets cancelled_, so the flag is polled.
    QObject::connect(&cancel_poll, &QTimer::timeout, reply, [&] {
        if (!cancelled_ || failure) return;
        failure = kCancelled;
        reply->abort();
    });
    cancel_poll.start(kCancelPollMs);
    // A reply that has already finished would never emit finished again, so exec() would never
    // return.
    if (!reply->isFinished()) loop.exec();
    // Picks up data that arrived with the finish and was not yet read by readyRead.
    if (reply->bytesAvailable() > 0) take();

    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QNetworkReply::NetworkError error = reply->error();
    QString error_text = reply->errorString();
    reply->deleteLater();
    // The recorded failure comes first, because every abort here also leaves an
    // OperationCanceledError that would otherwise read as a stall.
    if (failure) return Error{*failure};
    // With no failure recorded, a cancelled or timed-out reply comes from the transfer timeout set
    // from stall_timeout_.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return Error{fmt::format("the server sent nothing for {} ms", stall_timeout_.count())};
    // Status 0 means no HTTP response came, so the network error text below explains the failure
    // instead.
    if (status != 0 && (status < 200 || status >= 300)) return Error{fmt::format("HTTP status {}", status)};
    // A clean finish with a short body still fails. For example, 600 of an announced 1000 bytes
    // gives "ended after 600 of 1000 bytes".
    if (started && announced && body.size() != *announced)
        return Error{fmt::format("the download ended after {} of {} bytes", body.size(), *announced)};
    if (error != QNetworkReply::NoError) return Error{error_text.toStdString()};
    return body;
}

}  // namespace quillet
