/*
 * Runs a view's commands off the calling thread and sends each result back as a reply signal,
 * while emitEvent hands a view's event straight to the shared relay. Both reach the app only
 * through the BridgeHandlers pointer given at construction, which must outlive the bridge.
 */
#include "bridge.hpp"

#include <QPointer>
#include <QThreadPool>

namespace quillet {

Bridge::Bridge(QString label, const BridgeHandlers* handlers, QObject* parent)
    : QObject(parent), label_(std::move(label)), handlers_(handlers) {}

void Bridge::invoke(int id, const QString& command, const QString& args) {
    // The guarded pointer lets the worker and the queued call notice that the bridge was deleted
    // meanwhile. The strings are converted here, so the worker captures only standard strings by
    // value.
    QPointer<Bridge> self(this);
    auto caller = label_.toStdString();
    auto name = command.toStdString();
    auto text = args.toStdString();
    const BridgeHandlers* handlers = handlers_;
    QThreadPool* pool = handlers->is_slow(name) ? handlers->slow_pool : handlers->pool;
    pool->start([self, handlers, caller, name, text, id] {
        auto result = handlers->dispatch(caller, name, text);
        bool ok = result.ok();
        QString payload = QString::fromStdString(ok ? result.value() : result.error());
        // This check skips posting once the bridge is gone; the check inside the queued call
        // covers a deletion between post and delivery.
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, id, ok, payload] {
                if (self) emit self->reply(id, ok, payload);
            },
            Qt::QueuedConnection);
    });
}

void Bridge::emitEvent(const QString& event, const QString& payload) { handlers_->relay(event.toStdString(), payload.toStdString()); }

}  // namespace quillet
