/*
 * Puts a raster image on the system clipboard. It checks the buffer, takes a deep copy, sets the
 * copy on the event-loop thread through run_sync, and then reports whether the app took ownership.
 */
#include "clipboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace quillet {

Status QtClipboard::set_image(const RasterImage& image) {
    auto format = image.format == PixelFormat::Rgba8 ? QImage::Format_RGBA8888 : QImage::Format_RGB32;
    // Both formats take 4 bytes per pixel, so a 10×5 image needs at least 200 bytes. Any format
    // other than Rgba8 is read as RGB32.
    if (image.pixels.size() < size_t{image.width} * image.height * 4) return Error{"Image data is incomplete"};
    // A deep copy: the clipboard keeps the image after the caller's buffer is gone.
    QImage copy = QImage(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                         static_cast<qsizetype>(image.width) * 4, format)
                      .copy();
    if (copy.isNull()) return Error{"Not enough memory for the clipboard image"};
    bool owned = false;
    // run_sync returns only after the lambda ran or was dropped, so the references to copy and
    // owned stay valid while it runs.
    bool ran = loop_.run_sync([&] {
        auto* clipboard = QGuiApplication::clipboard();
        clipboard->setImage(copy, QClipboard::Clipboard);
        owned = clipboard->ownsClipboard();
    });
    if (!ran) return Error{"The event loop has ended"};
    if (!owned) return Error{"Could not take ownership of the clipboard"};
    return ok_status();
}

}  // namespace quillet
