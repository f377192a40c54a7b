/*
 * Sets a window's icon from two tray glyphs remembered per window label. Each setter changes one
 * glyph in a copy of the stored pair and passes it to apply, which finds the window in the
 * registry, scales both glyphs and puts the two pixmaps into one QIcon; the pair is stored only
 * once the icon is set, so a failed call keeps the earlier glyphs.
 */
#include "window_icons.hpp"

#include <QIcon>

#include "glyph_images.hpp"

namespace quillet {

namespace {

// The sizes of a title-bar icon and of a taskbar icon, in logical pixels.
constexpr int kSmallIconSize = 16;
constexpr int kLargeIconSize = 32;

QString qlabel(std::string_view label) { return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())); }

Result<QPixmap> scaled_glyph(TrayGlyph glyph, int size) {
    auto image = glyph_pixmap(glyph);
    if (!image) return image;
    return image.value().scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

Status QtWindowIcons::set_small_icon(std::string_view label, TrayGlyph glyph) {
    // A copy, not a reference: the stored pair changes only in apply, after success.
    Glyphs glyphs = glyphs_[qlabel(label)];
    glyphs.small = glyph;
    return apply(label, glyphs);
}

Status QtWindowIcons::set_large_icon(std::string_view label, TrayGlyph glyph) {
    Glyphs glyphs = glyphs_[qlabel(label)];
    glyphs.large = glyph;
    return apply(label, glyphs);
}

Status QtWindowIcons::apply(std::string_view label, Glyphs glyphs) {
    auto* window = registry_.find(qlabel(label));
    if (!window) return Error{"no window " + std::string(label)};
    // An unset glyph borrows the other, and with neither set White is used; with only the large
    // glyph set, both sizes are made from it.
    auto small = scaled_glyph(glyphs.small.value_or(glyphs.large.value_or(TrayGlyph::White)), kSmallIconSize);
    if (!small) return Error{small.error()};
    auto large = scaled_glyph(glyphs.large.value_or(glyphs.small.value_or(TrayGlyph::White)), kLargeIconSize);
    if (!large) return Error{large.error()};
    QIcon icon;
    icon.addPixmap(small.value());
    icon.addPixmap(large.value());
    window->setWindowIcon(icon);
    glyphs_[qlabel(label)] = glyphs;
    return ok_status();
}

}  // namespace quillet
