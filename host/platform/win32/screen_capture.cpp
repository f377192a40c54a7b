/*
 * Copies a screen rectangle with GDI into a movable global block laid out as CF_DIB, then either
 * hands that block to the clipboard or turns it into an image with the top row first. capture_dib
 * drives the steps. GdiGrab makes the screen DC, a memory DC and a bitmap, and blits the rectangle
 * in. The bitmap is then unselected, and GetDIBits writes the rows after a header slot in the
 * block. The DibBlock frees the block on every error path and whenever the clipboard refuses it.
 */
#include "screen_capture.hpp"

#include <climits>
#include <cstring>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace quillet::win32 {

namespace {

constexpr size_t kHeaderSize = sizeof(BITMAPINFOHEADER);  // 40

// The screen DC, a memory DC and a bitmap selected into it, released in the
// reverse order of their making.
class GdiGrab {
public:
    // Runs whether grab finished or stopped part-way: each handle is released only if it was made,
    // and the old object is selected back before the bitmap is deleted.
    ~GdiGrab() {
        if (old_) SelectObject(memory_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (memory_) DeleteDC(memory_);
        if (screen_) ReleaseDC(nullptr, screen_);
    }

    // Stops at the first failing step and leaves the handles made so far to the destructor; the
    // rectangle's origin is the source position on the screen.
    Status grab(const PhysicalRect& rect, int width, int height) {
        screen_ = GetDC(nullptr);
        if (!screen_) return Error{"Failed to get screen DC"};
        memory_ = CreateCompatibleDC(screen_);
        if (!memory_) return Error{"CreateCompatibleDC failed"};
        bitmap_ = CreateCompatibleBitmap(screen_, width, height);
        if (!bitmap_) return Error{"CreateCompatibleBitmap failed"};
        old_ = SelectObject(memory_, bitmap_);
        if (!BitBlt(memory_, 0, 0, width, height, screen_, rect.x, rect.y, SRCCOPY))
            return Error{fmt::format("BitBlt failed (error {})", GetLastError())};
        return ok_status();
    }

    // Selects the memory DC's own bitmap back: GetDIBits may not read a selected bitmap.
    void unselect() {
        if (old_) SelectObject(memory_, old_);
        old_ = nullptr;
    }

    HDC memory() const { return memory_; }
    HBITMAP bitmap() const { return bitmap_; }

private:
    HDC screen_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

Result<DibBlock> capture_dib(const PhysicalRect& rect) {
    // Zero sizes are refused. Width is bounded by INT_MAX / 4 so a row of 4-byte pixels still fits
    // in an int, and height by INT_MAX so both casts below keep their value.
    if (rect.width == 0 || rect.height == 0 || rect.width > INT_MAX / 4 || rect.height > INT_MAX)
        return Error{fmt::format("Cannot capture {}x{} pixels", rect.width, rect.height)};
    const int width = static_cast<int>(rect.width);
    const int height = static_cast<int>(rect.height);
    // Four bytes per pixel and no row padding: for example 1920 x 1080 gives 8,294,400 bytes, plus
    // 40 for the header.
    const size_t pixel_bytes = size_t{rect.width} * rect.height * 4;

    GdiGrab grab;
    if (auto grabbed = grab.grab(rect, width, height); !grabbed) return Error{grabbed.error()};

    // From here on the DibBlock frees the memory on every early return.
    DibBlock block(GlobalAlloc(GMEM_MOVEABLE, pixel_bytes + kHeaderSize));
    if (!block.get()) return Error{"GlobalAlloc failed"};
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block.get()));
    if (!bytes) return Error{"GlobalLock failed"};

    BITMAPINFO info{};
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = kHeaderSize;
    header.biWidth = width;
    header.biHeight = height;  // positive: bottom-up rows
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    grab.unselect();
    // Returns the number of rows copied; the pixels land right after the header slot.
    int lines = GetDIBits(grab.memory(), grab.bitmap(), 0, static_cast<UINT>(height), bytes + kHeaderSize, &info, DIB_RGB_COLORS);
    if (lines == 0) {
        GlobalUnlock(block.get());
        return Error{"GetDIBits failed: no scan lines copied"};
    }
    // The header is copied in after GetDIBits, so the block holds it as that call left it.
    std::memcpy(bytes, &header, kHeaderSize);
    GlobalUnlock(block.get());
    return block;
}

Status put_dib_on_clipboard(DibBlock& block) {
    if (!OpenClipboard(nullptr)) return Error{"OpenClipboard failed"};
    EmptyClipboard();
    // On success the clipboard owns the memory, so release() keeps the DibBlock's destructor from
    // freeing it.
    if (SetClipboardData(CF_DIB, block.get()))
        block.release();
    else
        spdlog::warn("SetClipboardData refused the screen image (error {})", GetLastError());
    CloseClipboard();
    return ok_status();
}

Result<RasterImage> dib_to_image(const DibBlock& block) {
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block.get()));
    if (!bytes) return Error{"GlobalLock failed"};
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, kHeaderSize);
    RasterImage image;
    image.width = static_cast<uint32_t>(header.biWidth);
    image.height = static_cast<uint32_t>(header.biHeight);
    image.format = PixelFormat::Bgrx8;
    // Rows have no padding, so each is width x 4 bytes; with height 3, image row 0 takes block row
    // 2 and image row 2 takes block row 0.
    const size_t row = size_t{image.width} * 4;
    image.pixels.resize(row * image.height);
    // Bottom-up in the block, top row first in the image.
    for (uint32_t y = 0; y < image.height; ++y)
        std::memcpy(image.pixels.data() + row * y, bytes + kHeaderSize + row * (image.height - 1 - y), row);
    GlobalUnlock(block.get());
    return image;
}

Result<RasterImage> Win32ScreenCapture::capture(const PhysicalRect& rect) {
    auto block = capture_dib(rect);
    if (!block) return Error{block.error()};
    // The block is freed when it goes out of scope, after its pixels were copied into the image.
    return dib_to_image(block.value());
}

std::optional<Status> Win32ScreenCapture::copy_to_clipboard(const PhysicalRect& rect) {
    auto block = capture_dib(rect);
    if (!block) return Status{Error{block.error()}};
    // A block the clipboard did not take is freed here, with the DibBlock.
    return put_dib_on_clipboard(block.value());
}

}  // namespace quillet::win32
