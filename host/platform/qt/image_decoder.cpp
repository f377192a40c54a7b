/*
 * Decodes PNG bytes into a tightly packed RGBA8 RasterImage. It reads through a QBuffer over the
 * caller's bytes, which QByteArray::fromRawData does not copy.
 */
#include "image_decoder.hpp"

#include <QBuffer>
#include <QImageReader>
#include <cstring>

namespace quillet {

Result<RasterImage> QtImageDecoder::decode_png(std::span<const uint8_t> bytes) {
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // With content sniffing off, only PNG data decodes; anything else fails with the reader's
    // error text.
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull()) return Error{reader.errorString().toStdString()};
    image.convertTo(QImage::Format_RGBA8888);
    RasterImage out{static_cast<uint32_t>(image.width()), static_cast<uint32_t>(image.height()), PixelFormat::Rgba8, {}};
    // Rows are copied one at a time from constScanLine, so each output row is exactly width×4
    // bytes; a 3×2 image gives 24 bytes.
    size_t row = size_t{out.width} * 4;
    out.pixels.resize(row * out.height);
    for (int y = 0; y < image.height(); ++y) std::memcpy(out.pixels.data() + row * y, image.constScanLine(y), row);
    return out;
}

}  // namespace quillet
