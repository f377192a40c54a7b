/*
 * Checks convert_true_color, which turns rows of packed true-colour pixels described by a
 * TrueColorLayout into an opaque 8-bit Bgrx8 RasterImage, and refuses layouts it cannot read.
 * row_of builds the input by writing each raw pixel value into a padded row in the layout's byte
 * order. bgr_of reads the result back as blue-green-red triples and checks that each fourth byte
 * is 0xFF. Each accepted case is converted as two identical rows, so its expected triples are
 * doubled before the comparison. The refused cases compare the exact error text.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/true_color.hpp"

using namespace quillet;

namespace {

using Bgr = std::array<uint8_t, 3>;

// One row of raw pixel values written in the layout's byte order, padded to bytes_per_line.
std::vector<uint8_t> row_of(const std::vector<uint32_t>& pixels, const TrueColorLayout& layout, size_t bytes_per_line) {
    // Padding is filled with 0xEE rather than zero, so a converter that read past a row's pixels
    // into the padding would give wrong colours instead of passing by chance.
    std::vector<uint8_t> bytes(bytes_per_line, 0xEE);
    size_t n = layout.bits_per_pixel / 8;
    for (size_t i = 0; i < pixels.size(); ++i)
        for (size_t b = 0; b < n; ++b) {
            // Picks which byte of the value goes at offset b. For 0x102030 at 32 bits,
            // least-significant-first gives 30 20 10 00 and most-significant-first gives 00 10 20
            // 30.
            size_t shift = 8 * (layout.most_significant_first ? n - 1 - b : b);
            bytes[i * n + b] = static_cast<uint8_t>(pixels[i] >> shift);
        }
    return bytes;
}

std::vector<Bgr> bgr_of(const RasterImage& image) {
    std::vector<Bgr> out;
    // Steps four bytes per pixel; the i + 3 bound stops before a partial trailing group.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        EXPECT_EQ(image.pixels[i + 3], 0xFF) << "every pixel is opaque";
        out.push_back({image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]});
    }
    return out;
}

TEST(TrueColorTest, EveryLayoutGivesEightBitBgrx) {
    struct Case {
        const char* name;
        TrueColorLayout layout;
        std::vector<uint32_t> pixels;
        std::vector<Bgr> expected;  // blue, green, red
    };
    // Each channel is scaled from its mask's width to 8 bits with rounding: 512 of 1023 gives 128
    // and 4 of 1023 gives 1. In 5-6-5, red 16 of 31 gives 132, green 32 of 63 gives 130 and blue 8
    // of 31 gives 66.
    const Case cases[] = {
        {"24-bit screen (8-8-8 in 32 bits)",
         {32, false, 0xFF0000, 0xFF00, 0xFF},
         {0x102030, 0xFFFFFF},
         {{0x30, 0x20, 0x10}, {0xFF, 0xFF, 0xFF}}},
        {"deep colour (10-10-10 in 32 bits)",
         {32, false, 0x3FF00000, 0xFFC00, 0x3FF},
         {(1023u << 20) | (512u << 10) | 0u, (0u << 20) | (1023u << 10) | 4u},
         {{0, 128, 255}, {1, 255, 0}}},
        {"deep colour with red in the low bits", {32, false, 0x3FF, 0xFFC00, 0x3FF00000}, {(1023u << 20) | 0u}, {{255, 0, 0}}},
        {"most significant byte first", {32, true, 0xFF0000, 0xFF00, 0xFF}, {0x102030}, {{0x30, 0x20, 0x10}}},
        {"packed 24 bits", {24, false, 0xFF0000, 0xFF00, 0xFF}, {0xABCDEF, 0x010203}, {{0xEF, 0xCD, 0xAB}, {0x03, 0x02, 0x01}}},
        {"16-bit 5-6-5", {16, false, 0xF800, 0x07E0, 0x001F}, {0xFFE0, (16u << 11) | (32u << 5) | 8u}, {{0, 255, 255}, {66, 130, 132}}},
        {"8-bit 3-3-2", {8, false, 0xE0, 0x1C, 0x03}, {0xFF, 0x00}, {{255, 255, 255}, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        // The + 3 makes each row longer than its pixels need, e.g. two 32-bit pixels take 8 bytes
        // of an 11-byte row, so the converter must step from row to row by bytes_per_line.
        size_t bytes_per_line = c.pixels.size() * c.layout.bits_per_pixel / 8 + 3;  // rows padded
        auto top = row_of(c.pixels, c.layout, bytes_per_line);
        std::vector<uint8_t> data = top;
        data.insert(data.end(), top.begin(), top.end());
        auto image = convert_true_color(data.data(), static_cast<uint32_t>(c.pixels.size()), 2, bytes_per_line, c.layout);
        ASSERT_TRUE(image) << c.name << ": " << image.error();
        EXPECT_EQ(image.value().format, PixelFormat::Bgrx8) << c.name;
        EXPECT_EQ(image.value().width, c.pixels.size()) << c.name;
        EXPECT_EQ(image.value().height, 2u) << c.name;
        auto expected = c.expected;
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(bgr_of(image.value()), expected) << c.name;
    }
}

TEST(TrueColorTest, LayoutsItCannotReadAreRefused) {
    struct Case {
        TrueColorLayout layout;
        size_t bytes_per_line;
        const char* error;
    };
    // Refused, in order: 12 bits is not a whole number of bytes; the red mask is zero; the red
    // mask's set bits are not contiguous; and 7 bytes are fewer than 2 pixels × 4 bytes = 8.
    const Case cases[] = {
        {{12, false, 0xF00, 0xF0, 0xF}, 8, "Unsupported screen format: 12 bits per pixel"},
        {{32, false, 0, 0xFF00, 0xFF}, 8, "Unsupported screen format: colour masks 0x0, 0xff00, 0xff"},
        {{32, false, 0xF0F000, 0xFF00, 0xFF}, 8, "Unsupported screen format: colour masks 0xf0f000, 0xff00, 0xff"},
        {{32, false, 0xFF0000, 0xFF00, 0xFF}, 7, "Unsupported screen format: 7 bytes per line for 2 pixels"},
    };
    // Sixteen zero bytes are enough input for every case, so each refusal comes from the layout or
    // the line length alone.
    std::vector<uint8_t> data(16, 0);
    for (const auto& c : cases) {
        auto image = convert_true_color(data.data(), 2, 1, c.bytes_per_line, c.layout);
        ASSERT_FALSE(image) << c.error;
        EXPECT_EQ(image.error(), c.error);
    }
}

}  // namespace
