/*
 * Tests crop_desktop_picture, which cuts one monitor's area out of a picture of the whole desktop.
 * It scales desktop coordinates to picture pixels and checks that the picture matches the desktop.
 * It also tests desktop_bounds, which joins monitor rectangles into one. Each test pixel stores
 * its own column and row, so crop_origin can tell from the crop alone where it came from and
 * whether it is one unbroken block.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/desktop_picture.hpp"
#include "geometry_printers.hpp"

using namespace quillet;

namespace {

// A picture whose every pixel holds its own column and row, so that a crop shows where it came from.
RasterImage coordinate_picture(uint32_t width, uint32_t height) {
    // Each RGBA8 pixel holds x low byte, x high byte, y low byte, y high byte, so coordinates up
    // to 65535 survive.
    RasterImage picture{width, height, PixelFormat::Rgba8, {}};
    picture.pixels.reserve(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t v : {x & 0xFF, x >> 8, y & 0xFF, y >> 8}) picture.pixels.push_back(static_cast<uint8_t>(v));
    return picture;
}

PhysicalPoint coordinate_at(const RasterImage& image, uint32_t x, uint32_t y) {
    // Rows are stored one after another, four bytes per pixel, with no padding between rows.
    const uint8_t* p = image.pixels.data() + (size_t{y} * image.width + x) * 4;
    // Rebuilds each 16-bit coordinate from its low and high byte.
    return {p[0] | p[1] << 8, p[2] | p[3] << 8};
}

// Where in the picture the crop starts, when it is one whole block of it; nothing when a pixel is out of place.
std::optional<PhysicalPoint> crop_origin(const RasterImage& crop) {
    // The crop's top-left pixel names its origin; every other pixel must hold that origin plus its
    // own offset.
    auto origin = coordinate_at(crop, 0, 0);
    for (uint32_t y = 0; y < crop.height; ++y)
        for (uint32_t x = 0; x < crop.width; ++x)
            if (coordinate_at(crop, x, y) != PhysicalPoint{origin.x + int32_t(x), origin.y + int32_t(y)}) return std::nullopt;
    return origin;
}

// Two monitors side by side, shaped like 1920 x 1080 beside 1280 x 1024 at a twentieth of the size.
constexpr PhysicalRect kLeft{0, 0, 96, 54};
// 1280 / 20 = 64 and 1024 / 20 = 51.2, taken as 51. The desktop is 96 + 64 = 160 wide and as tall
// as the taller monitor, 54.
constexpr PhysicalRect kRight{96, 0, 64, 51};
constexpr PhysicalRect kDesktop{0, 0, 160, 54};

TEST(DesktopPicture, CropsTheMonitorAtThePicturesScale) {
    struct Case {
        const char* name;
        PhysicalRect desktop;
        PhysicalSize picture;
        PhysicalRect area;
        PhysicalRect expected;  // in picture pixels
    };
    // Worked cases: at scale 1.5, the right monitor starts at 96 × 1.5 = 144, and its height of 51
    // × 1.5 = 76.5 becomes 77. At 1.25, the left monitor's height of 67.5 becomes 68. Coordinates
    // are relative to the desktop's corner: with the desktop at -64 and scale 2, monitor x 0 maps
    // to 64 × 2 = 128. An area at 150,40 keeps only the part on the desktop: 160 − 150 = 10 wide
    // and 54 − 40 = 14 tall.
    for (const auto& c : std::vector<Case>{
             {"one monitor, one pixel each", kLeft, {96, 54}, kLeft, {0, 0, 96, 54}},
             {"the right monitor, one pixel each", kDesktop, {160, 54}, kRight, {96, 0, 64, 51}},
             {"device pixels at scale 2", kDesktop, {320, 108}, kRight, {192, 0, 128, 102}},
             {"device pixels at scale 1.5", kDesktop, {240, 81}, kRight, {144, 0, 96, 77}},
             {"the left monitor at scale 1.25", kDesktop, {200, 68}, kLeft, {0, 0, 120, 68}},
             {"a picture rounded a pixel up (scale 1.5 of an odd width)", {0, 0, 161, 54}, {242, 81}, {97, 0, 64, 51}, {146, 0, 96, 77}},
             {"a desktop left of and above the origin", {-96, -10, 160, 64}, {160, 64}, {-96, -10, 96, 54}, {0, 0, 96, 54}},
             {"a monitor right of one left of the origin", {-64, 0, 160, 54}, {320, 108}, {0, 0, 96, 54}, {128, 0, 192, 108}},
             {"an area reaching past the desktop keeps its part on it", kDesktop, {160, 54}, {150, 40, 64, 51}, {150, 40, 10, 14}},
         }) {
        auto picture = coordinate_picture(c.picture.width, c.picture.height);
        auto crop = crop_desktop_picture(picture, c.desktop, c.area);
        ASSERT_TRUE(crop) << c.name << ": " << crop.error();
        EXPECT_EQ((PhysicalSize{crop.value().width, crop.value().height}), (PhysicalSize{c.expected.width, c.expected.height})) << c.name;
        EXPECT_EQ(crop_origin(crop.value()), (PhysicalPoint{c.expected.x, c.expected.y})) << c.name;
        EXPECT_EQ(crop.value().format, PixelFormat::Rgba8) << c.name;
    }
}

TEST(DesktopPicture, RefusesAPictureThatDoesNotShowTheDesktop) {
    struct Case {
        const char* name;
        RasterImage picture;
        PhysicalRect desktop;
        PhysicalRect area;
        std::string error;
    };
    // The picture is one pixel (four bytes) short of 160 × 54 × 4.
    auto incomplete = coordinate_picture(160, 54);
    incomplete.pixels.resize(incomplete.pixels.size() - 4);
    // Both axes must give the same scale. 160x27 is scale 1 across but 0.5 down. 326x108 is scale
    // 2 down, where the width should be 320. Rounding can add at most a pixel, as 241.5 became 242
    // above, but not six.
    for (const auto& c : std::vector<Case>{
             {"only the left monitor's worth", coordinate_picture(96, 54), kDesktop, kRight,
              "The desktop picture is 96x54, which does not show the 160x54 desktop"},
             {"smaller than the desktop at one scale on one axis only", coordinate_picture(160, 27), kDesktop, kRight,
              "The desktop picture is 160x27, which does not show the 160x54 desktop"},
             {"wider than the desktop at the height's scale, beyond rounding", coordinate_picture(326, 108), kDesktop, kRight,
              "The desktop picture is 326x108, which does not show the 160x54 desktop"},
             {"no pixels", RasterImage{}, kDesktop, kRight, "The desktop picture is empty"},
             {"fewer pixels than its size says", incomplete, kDesktop, kRight, "The desktop picture is incomplete"},
             {"a desktop without size", coordinate_picture(160, 54), {0, 0, 0, 0}, kRight, "The desktop has no size"},
             {"a monitor off the desktop",
              coordinate_picture(160, 54),
              kDesktop,
              {200, 0, 64, 51},
              "Monitor 200,0, 64x51 lies outside the desktop picture"},
         }) {
        auto crop = crop_desktop_picture(c.picture, c.desktop, c.area);
        ASSERT_FALSE(crop) << c.name;
        EXPECT_EQ(crop.error(), c.error) << c.name;
    }
}

TEST(DesktopPicture, BoundsHoldEveryMonitor) {
    // With no monitors there are no bounds. The flag beside each rectangle does not affect the
    // result.
    EXPECT_EQ(desktop_bounds({}), std::nullopt);
    EXPECT_EQ(desktop_bounds({{kLeft, true}}), kLeft);
    EXPECT_EQ(desktop_bounds({{kRight, false}, {kLeft, true}}), kDesktop);
    // Left edge −1280, top −100, right edge 1920 + 800 = 2720, bottom 200 + 1024 = 1224, giving a
    // 4000 × 1324 rectangle.
    EXPECT_EQ(desktop_bounds({{{-1280, 200, 1280, 1024}, false}, {{0, 0, 1920, 1080}, true}, {{1920, -100, 800, 600}, false}}),
              (PhysicalRect{-1280, -100, 4000, 1324}));
}

}  // namespace
