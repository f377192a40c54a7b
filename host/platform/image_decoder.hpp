#pragma once
// Decoding compressed images.

#include <cstdint>
#include <span>

#include "common/raster_image.hpp"
#include "common/result.hpp"

namespace quillet {

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Called from any thread: the PNG in bytes as 8-bit RGBA; fails with the decoder's message.
    virtual Result<RasterImage> decode_png(std::span<const uint8_t> bytes) = 0;
};

}  // namespace quillet
