#pragma once
// An uncompressed image in memory: rows of four-byte pixels without gaps.

#include <cstdint>
#include <vector>

namespace quillet {

enum class PixelFormat {
    Rgba8,  // red, green, blue, alpha
    Bgrx8,  // blue, green, red, unused (opaque), as screens deliver them
};

struct RasterImage {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelFormat format = PixelFormat::Rgba8;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, top row first
};

}  // namespace quillet
