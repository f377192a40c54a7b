#include "opener.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QThread>
#include <QUrl>

namespace quillet {

Status QtOpener::open_url(const std::string& url) {
    QUrl target(QString::fromStdString(url), QUrl::StrictMode);
    if (!target.isValid()) return Error{"invalid URL: " + target.errorString().toStdString()};
    bool opened = false;
    auto open = [&] { opened = QDesktopServices::openUrl(target); };
    if (QThread::currentThread() == qApp->thread()) open();
    else QMetaObject::invokeMethod(qApp, open, Qt::BlockingQueuedConnection);
    if (!opened) return Error{"no application could open " + url};
    return ok_status();
}

}  // namespace quillet
