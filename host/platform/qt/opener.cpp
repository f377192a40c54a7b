#include "opener.hpp"

#include <QDesktopServices>
#include <QUrl>

namespace quillet {

Status QtOpener::open_url(const std::string& url) {
    QUrl target(QString::fromStdString(url), QUrl::StrictMode);
    if (!target.isValid()) return Error{"invalid URL: " + target.errorString().toStdString()};
    bool opened = false;
    // Through the loop's own hand-over, which gives up when the loop has ended instead of waiting for ever.
    if (!loop_.run_sync([&] { opened = QDesktopServices::openUrl(target); })) return Error{"The event loop has ended"};
    if (!opened) return Error{"no application could open " + url};
    return ok_status();
}

}  // namespace quillet
