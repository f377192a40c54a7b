#pragma once
// The object each view reaches as "bridge" over the web channel. Commands run
// on worker pools (the slow ones on a pool of their own); replies and events
// go back on the window's thread.

#include <QObject>
#include <QString>
#include <functional>

#include "common/result.hpp"

class QThreadPool;

namespace quillet {

struct BridgeHandlers {
    // The worker threads that run commands; kept by the app so that shutdown can wait for them.
    QThreadPool* pool = nullptr;
    // The threads for commands that may wait on the network or the user, so
    // that those never hold the threads the quick commands answer on.
    QThreadPool* slow_pool = nullptr;
    // Whether a command is one of those; called on the event-loop thread.
    std::function<bool(const std::string& command)> is_slow;
    // Runs a command for the given caller label; called on a worker thread.
    std::function<Result<std::string>(const std::string& caller, const std::string& command, const std::string& args)> dispatch;
    // Relays a view's event to every view; called on the event-loop thread.
    std::function<void(const std::string& event, const std::string& payload)> relay;
};

class Bridge : public QObject {
    Q_OBJECT
public:
    Bridge(QString label, const BridgeHandlers* handlers, QObject* parent = nullptr);

    const QString& label() const { return label_; }

    Q_INVOKABLE void invoke(int id, const QString& command, const QString& args);
    Q_INVOKABLE void emitEvent(const QString& event, const QString& payload);

signals:
    void reply(int id, bool ok, const QString& payload);
    void hostEvent(const QString& event, const QString& payload);

private:
    QString label_;
    const BridgeHandlers* handlers_;
};

}  // namespace quillet
