/*
 * Converts raw true-colour screen pixels of 8 to 32 bits into a BGRX8 image. It first checks the
 * depth, the colour masks and the row length, and fails before allocating when any is unsupported.
 * It copies rows directly for the common 32-bit BGRX layout. Otherwise it assembles each pixel
 * from its bytes in the stated order and scales each masked channel to 8 bits.
 */
#include "true_color.hpp"

#include <bit>
#include <cstring>
#include <optional>

#include <fmt/format.h>

namespace quillet {

namespace {

// One colour channel: where its bits sit and how many there are.
struct Channel {
    unsigned shift = 0;
    uint32_t max = 0;  // the channel's largest value, 2^bits - 1

    uint8_t to_8bit(uint32_t pixel) const {
        // Rounds to the nearest value: a 5-bit channel (max 31) holding 16 gives (4080+15)/31 =
        // 132.
        uint64_t v = (pixel >> shift) & max;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

// A mask must be one unbroken run of bits.
std::optional<Channel> channel_of(uint32_t mask) {
    // An empty mask would leave no channel to read.
    if (mask == 0) return std::nullopt;
    unsigned shift = static_cast<unsigned>(std::countr_zero(mask));
    uint32_t run = mask >> shift;
    // A contiguous run plus one has no bits in common with it. 0x07E0 gives run 0x3F, and
    // 0x3F&0x40 is 0, so it is accepted. 0x0500 gives run 5, and 5&6 is 4, so it is rejected. A
    // full 32-bit run wraps to 0 and passes.
    if ((run & (run + 1)) != 0) return std::nullopt;
    return Channel{shift, run};
}

bool is_plain_bgrx(const TrueColorLayout& l) {
    return l.bits_per_pixel == 32 && !l.most_significant_first && l.red_mask == 0xFF0000 && l.green_mask == 0xFF00 && l.blue_mask == 0xFF;
}

}  // namespace

Result<RasterImage> convert_true_color(const uint8_t* data, uint32_t width, uint32_t height, size_t bytes_per_line,
                                       const TrueColorLayout& layout) {
    unsigned bpp = layout.bits_per_pixel;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return Error{fmt::format("Unsupported screen format: {} bits per pixel", bpp)};
    auto red = channel_of(layout.red_mask);
    auto green = channel_of(layout.green_mask);
    auto blue = channel_of(layout.blue_mask);
    if (!red || !green || !blue)
        return Error{fmt::format("Unsupported screen format: colour masks {:#x}, {:#x}, {:#x}", layout.red_mask, layout.green_mask,
                                 layout.blue_mask)};
    size_t bytes_per_pixel = bpp / 8;
    // This check makes every row's reads stay within bytes_per_line, including the plain path's
    // copy of width*4 bytes.
    if (bytes_per_line < size_t{width} * bytes_per_pixel)
        return Error{fmt::format("Unsupported screen format: {} bytes per line for {} pixels", bytes_per_line, width)};

    RasterImage out{width, height, PixelFormat::Bgrx8, {}};
    size_t out_row = size_t{width} * 4;
    out.pixels.resize(out_row * height);
    bool plain = is_plain_bgrx(layout);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = data + bytes_per_line * y;
        uint8_t* dst = out.pixels.data() + out_row * y;
        if (plain) {
            // The usual 24-bit screen: already in the clipboard's order.
            std::memcpy(dst, src, out_row);
            // Every fourth byte, the unused one, is set to opaque so stray source bytes never show
            // through.
            for (size_t x = 3; x < out_row; x += 4) dst[x] = 0xFF;
            continue;
        }
        for (uint32_t x = 0; x < width; ++x, src += bytes_per_pixel, dst += 4) {
            uint32_t pixel = 0;
            for (size_t b = 0; b < bytes_per_pixel; ++b) {
                // Little-endian rows take the last byte as most significant: the 16-bit bytes
                // {0x1F, 0xF8} give 0xF81F.
                size_t byte = layout.most_significant_first ? b : bytes_per_pixel - 1 - b;
                pixel = (pixel << 8) | src[byte];
            }
            dst[0] = blue->to_8bit(pixel);
            dst[1] = green->to_8bit(pixel);
            dst[2] = red->to_8bit(pixel);
            dst[3] = 0xFF;
        }
    }
    return out;
}

}  // namespace quillet
