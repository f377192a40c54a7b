/*
 * Loads the white or the black glyph from the compiled resources; every glyph other than White
 * gets the black image.
 */
#include "glyph_images.hpp"

#include <string>

namespace quillet {

Result<QPixmap> glyph_pixmap(TrayGlyph glyph) {
    const char* path = glyph == TrayGlyph::White ? ":/icons/tray-white.png" : ":/icons/tray-black.png";
    QPixmap pixmap(QString::fromLatin1(path));
    if (pixmap.isNull()) return Error{std::string("cannot load ") + path};
    return pixmap;
}

}  // namespace quillet
