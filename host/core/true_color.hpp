#pragma once
// Screen pixels of any TrueColor layout (8 to 32 bits per pixel, each colour
// a run of bits given by its mask: 8-8-8, 10-10-10 on deep-colour screens,
// 5-6-5, ...) turned into the clipboard's opaque 8-bit BGRX image.

#include <cstddef>
#include <cstdint>

#include "common/raster_image.hpp"
#include "common/result.hpp"

namespace quillet {

struct TrueColorLayout {
    unsigned bits_per_pixel = 32;         // 8, 16, 24 or 32; a pixel takes bits_per_pixel / 8 bytes
    bool most_significant_first = false;  // the byte order of one pixel
    uint32_t red_mask = 0;
    uint32_t green_mask = 0;
    uint32_t blue_mask = 0;
};

// Rows of `bytes_per_line` bytes each, top row first. Each channel is scaled
// from its own width to 8 bits with rounding. Fails on a layout it cannot read
// ("Unsupported screen format: ...").
Result<RasterImage> convert_true_color(const uint8_t* data, uint32_t width, uint32_t height, size_t bytes_per_line,
                                       const TrueColorLayout& layout);

}  // namespace quillet
