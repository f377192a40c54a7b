#pragma once
#include <QObject>
#include <memory>

#include "platform/tray_icon.hpp"

class QMenu;
class QSystemTrayIcon;

namespace quillet {

// Qt's QSystemTrayIcon: a StatusNotifierItem where the desktop has a watcher,
// otherwise an XEmbed icon in the system tray. The menu opens on a right click.
class QtTrayIcon : public QObject, public TrayIcon {
    Q_OBJECT
public:
    QtTrayIcon();
    ~QtTrayIcon() override;

    void set_handlers(std::function<void(const std::string&)> on_menu, std::function<void()> on_left_click) override;
    Status show(TrayGlyph glyph) override;
    void set_menu(const std::vector<TrayMenuItem>& items, const std::string& tooltip) override;
    Status set_glyph(TrayGlyph glyph) override;

private:
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_;
    std::function<void(const std::string&)> on_menu_;
    std::function<void()> on_left_click_;
};

}  // namespace quillet
