/*
 * Copies a rectangle of the root window into a RasterImage. The rectangle is first clipped to the
 * default screen, then read with XGetImage while the shared display's mutex is held. The pixels
 * are then converted from whatever TrueColor layout the server reports.
 */
#include "screen_capture.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/true_color.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status

namespace quillet::x11 {

Result<RasterImage> X11ScreenCapture::capture(const PhysicalRect& rect) {
    // The lock is held for the whole call, because X11Screens uses the same XDisplay.
    std::lock_guard lock(display_->mutex());
    Display* d = display_->get();
    if (!d) return Error{"Cannot open the X display"};
    int screen = DefaultScreen(d);
    // Only the part of the rectangle that lies on the root window can be read.
    int64_t left = std::max<int64_t>(rect.x, 0);
    int64_t top = std::max<int64_t>(rect.y, 0);
    int64_t right = std::min<int64_t>(right_edge(rect), DisplayWidth(d, screen));
    int64_t bottom = std::min<int64_t>(bottom_edge(rect), DisplayHeight(d, screen));
    // An empty intersection means no request is sent at all.
    if (right <= left || bottom <= top)
        return Error{fmt::format("Monitor {},{}, {}x{} lies outside the screen", rect.x, rect.y, rect.width, rect.height)};
    auto width = static_cast<unsigned>(right - left);
    auto height = static_cast<unsigned>(bottom - top);

    XImage* image = XGetImage(d, display_->root(), static_cast<int>(left), static_cast<int>(top), width, height, AllPlanes, ZPixmap);
    // Syncing first means any X error raised by this XGetImage has arrived before it is taken, so
    // its code can go into the message.
    int error = display_->sync_and_take_error();
    if (!image) return Error{fmt::format("XGetImage failed for {}x{} at {},{} (X error {})", width, height, left, top, error)};

    // Any TrueColor layout: 24-bit screens, 30-bit deep colour, 16-bit, either byte order.
    TrueColorLayout layout{static_cast<unsigned>(image->bits_per_pixel), image->byte_order == MSBFirst,
                           static_cast<uint32_t>(image->red_mask), static_cast<uint32_t>(image->green_mask),
                           static_cast<uint32_t>(image->blue_mask)};
    auto result = convert_true_color(reinterpret_cast<const uint8_t*>(image->data), width, height,
                                     static_cast<size_t>(image->bytes_per_line), layout);
    // convert_true_color reads image->data, so the image is freed only after it returns.
    XDestroyImage(image);
    return result;
}

}  // namespace quillet::x11
