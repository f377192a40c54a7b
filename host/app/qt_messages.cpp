#include "qt_messages.hpp"

#include <QString>
#include <QtGlobal>
#include <cstdio>

#include "core/logging.hpp"

namespace quillet {

namespace {

QtMessageHandler g_previous = nullptr;

ToolkitSeverity severity_of(QtMsgType type) {
    switch (type) {
        case QtDebugMsg: return ToolkitSeverity::Debug;
        case QtInfoMsg: return ToolkitSeverity::Info;
        case QtWarningMsg: return ToolkitSeverity::Warning;
        default: return ToolkitSeverity::Critical;
    }
}

void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        // Qt ends the process on a fatal message (no display, no platform
        // plugin): say that Quillet could not run before it does.
        shutdown_logging();
        std::fprintf(stderr, "error while running Quillet: %s\n", qPrintable(message));
        if (g_previous) g_previous(type, context, message);
        return;
    }
    QByteArray text = message.toUtf8();
    std::string_view body(text.constData(), static_cast<size_t>(text.size()));
    log_toolkit_message(toolkit_log_level(severity_of(type), body), context.category ? context.category : "", body);
}

}  // namespace

void route_qt_messages() { g_previous = qInstallMessageHandler(on_qt_message); }

}  // namespace quillet
