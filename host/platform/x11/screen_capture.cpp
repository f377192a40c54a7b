#include "screen_capture.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status

namespace quillet::x11 {

Result<RasterImage> X11ScreenCapture::capture(const PhysicalRect& rect) {
    std::lock_guard lock(display_->mutex());
    Display* d = display_->get();
    if (!d) return Error{"Cannot open the X display"};
    int screen = DefaultScreen(d);
    // Only the part of the rectangle that lies on the root window can be read.
    int64_t left = std::max<int64_t>(rect.x, 0);
    int64_t top = std::max<int64_t>(rect.y, 0);
    int64_t right = std::min<int64_t>(right_edge(rect), DisplayWidth(d, screen));
    int64_t bottom = std::min<int64_t>(bottom_edge(rect), DisplayHeight(d, screen));
    if (right <= left || bottom <= top)
        return Error{fmt::format("Monitor {},{}, {}x{} lies outside the screen", rect.x, rect.y, rect.width, rect.height)};
    auto width = static_cast<unsigned>(right - left);
    auto height = static_cast<unsigned>(bottom - top);

    XImage* image = XGetImage(d, display_->root(), static_cast<int>(left), static_cast<int>(top), width, height, AllPlanes, ZPixmap);
    int error = display_->sync_and_take_error();
    if (!image) return Error{fmt::format("XGetImage failed for {}x{} at {},{} (X error {})", width, height, left, top, error)};

    Result<RasterImage> result = Error{fmt::format("Unsupported screen format: {} bits per pixel", image->bits_per_pixel)};
    bool bgrx = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    if (bgrx) {
        RasterImage out{width, height, PixelFormat::Bgrx8, {}};
        size_t row = size_t{width} * 4;
        out.pixels.resize(row * height);
        for (unsigned y = 0; y < height; ++y) {
            auto* dst = out.pixels.data() + row * y;
            std::memcpy(dst, image->data + static_cast<size_t>(image->bytes_per_line) * y, row);
            // The fourth byte is undefined on a 24-bit screen; make every pixel opaque.
            for (size_t x = 3; x < row; x += 4) dst[x] = 0xFF;
        }
        result = std::move(out);
    }
    XDestroyImage(image);
    return result;
}

}  // namespace quillet::x11
