#pragma once
// The two glyph images in the app's resources (white for dark backgrounds,
// black for light ones), shared by the tray icon and the window icons.

#include <QPixmap>

#include "common/result.hpp"
#include "platform/tray_icon.hpp"

namespace quillet {

// The glyph's full-size image; fails when the resource cannot be loaded.
Result<QPixmap> glyph_pixmap(TrayGlyph glyph);

}  // namespace quillet
