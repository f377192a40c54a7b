/*
 * Shows a Qt tray icon with a context menu and passes left clicks and menu choices to the stored
 * handlers. Each connection reads its handler when it fires, so set_handlers works before or after
 * set_menu, and a handler left empty makes that event do nothing.
 */
#include "tray_icon.hpp"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "glyph_images.hpp"

namespace quillet {

namespace {

Result<QIcon> glyph_icon(TrayGlyph glyph) {
    auto pixmap = glyph_pixmap(glyph);
    if (!pixmap) return Error{pixmap.error()};
    return QIcon(pixmap.value());
}

}  // namespace

QtTrayIcon::QtTrayIcon() : menu_(std::make_unique<QMenu>()), icon_(new QSystemTrayIcon(this)) {
    icon_->setContextMenu(menu_.get());
    // Only a plain click (Trigger) calls the handler; double clicks, middle clicks and context
    // requests do not.
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && on_left_click_) on_left_click_();
    });
}

// The icon goes first, while the menu it shows still exists.
QtTrayIcon::~QtTrayIcon() { delete icon_; }

void QtTrayIcon::set_handlers(std::function<void(const std::string&)> on_menu, std::function<void()> on_left_click) {
    on_menu_ = std::move(on_menu);
    on_left_click_ = std::move(on_left_click);
}

Status QtTrayIcon::show(TrayGlyph glyph) {
    auto image = glyph_icon(glyph);
    if (!image) return Error{image.error()};
    icon_->setIcon(image.value());
    // Shown even without a tray yet: Qt puts the icon there once one appears.
    icon_->show();
    return ok_status();
}

void QtTrayIcon::set_menu(const std::vector<TrayMenuItem>& items, const std::string& tooltip) {
    // Clearing deletes the menu's earlier actions along with their connections, so after each call
    // only the new items' ids can reach on_menu_.
    menu_->clear();
    for (const auto& item : items) {
        if (item.separator_before) menu_->addSeparator();
        auto* action = menu_->addAction(QString::fromStdString(item.label));
        // The id is copied into the lambda, so it stays valid after `items` is gone.
        connect(action, &QAction::triggered, this, [this, id = item.id] {
            if (on_menu_) on_menu_(id);
        });
    }
    icon_->setToolTip(QString::fromStdString(tooltip));
}

Status QtTrayIcon::set_glyph(TrayGlyph glyph) {
    auto image = glyph_icon(glyph);
    if (!image) return Error{image.error()};
    icon_->setIcon(image.value());
    return ok_status();
}

}  // namespace quillet
