#pragma once
// SIGINT and SIGTERM (Ctrl-C in the terminal, or a service manager) end
// Quillet cleanly on the event-loop thread.

#include <QObject>
#include <functional>

#include "core/result.hpp"

class QSocketNotifier;

namespace quillet {

// Called first thing in main: from then on SIGINT and SIGTERM no longer end
// the process; each is kept in a pipe until the event loop reads it. Fails
// (with the system's reason) when the pipe cannot be made.
Status catch_quit_signals();

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // on_signal runs on the event-loop thread for the signals caught since
    // catch_quit_signals(), those caught before this object existed included.
    explicit QuitSignals(std::function<void()> on_signal, QObject* parent = nullptr);

private:
    std::function<void()> on_signal_;
    QSocketNotifier* notifier_;
};

}  // namespace quillet
