#pragma once
// SIGINT and SIGTERM (Ctrl-C in the terminal, or a service manager) end
// Quillet cleanly on the event-loop thread.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace quillet {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // on_signal runs on the event-loop thread after SIGINT or SIGTERM arrives.
    explicit QuitSignals(std::function<void()> on_signal, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    std::function<void()> on_signal_;
    QSocketNotifier* notifier_;
};

}  // namespace quillet
