/*
 * Asks for a save path in a modal Qt dialog run on the event-loop thread. It returns an empty
 * optional when the user cancels, and an error when the loop has ended.
 */
#include "save_dialog.hpp"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "common/path_text.hpp"

namespace quillet {

Result<std::optional<std::filesystem::path>> QtSaveDialog::ask_save_path(const SaveFileRequest& request) {
    QString chosen;
    bool ran = loop_.run_sync([&] {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // An unknown or missing documents folder falls back to the home folder.
        if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
        QString filter =
            QStringLiteral("%1 (*.%2)").arg(QString::fromStdString(request.filter_name), QString::fromStdString(request.extension));
        chosen = QFileDialog::getSaveFileName(nullptr, QString::fromStdString(request.title),
                                              QDir(folder).filePath(QString::fromStdString(request.proposed_name)), filter);
    });
    if (!ran) return Error{"The event loop has ended"};
    // The dialog gives an empty name on cancel, which is not an error.
    if (chosen.isEmpty()) return std::optional<std::filesystem::path>{};
    return std::optional<std::filesystem::path>(path_from_utf8(chosen.toStdString()));
}

}  // namespace quillet
