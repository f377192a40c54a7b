#pragma once
// Qt's own messages (the web engine's start-up report, warnings, the views'
// console output) go through Quillet's log like every other record.

namespace quillet {

// Installs the handler; call before the QApplication is built.
void route_qt_messages();

}  // namespace quillet
