#pragma once
#include <windows.h>

#include "platform/screen_capture.hpp"

namespace quillet::win32 {

// A movable global memory block in the clipboard's CF_DIB layout: a 40-byte
// BITMAPINFOHEADER (32 bits per pixel, BI_RGB, positive height: rows bottom-up)
// followed by width x height blue, green, red, unused pixels without gaps.
// Frees the block unless it was handed on with release().
class DibBlock {
public:
    explicit DibBlock(HGLOBAL block) : block_(block) {}
    ~DibBlock() {
        if (block_) GlobalFree(block_);
    }
    DibBlock(DibBlock&& other) noexcept : block_(other.release()) {}
    DibBlock& operator=(DibBlock&&) = delete;

    HGLOBAL get() const { return block_; }
    HGLOBAL release() {
        HGLOBAL b = block_;
        block_ = nullptr;
        return b;
    }

private:
    HGLOBAL block_;
};

// Copies the desktop rectangle from the screen with GDI into a CF_DIB block.
Result<DibBlock> capture_dib(const PhysicalRect& rect);
// Puts the block on the clipboard as its only content (CF_DIB). When the
// clipboard takes the block it owns it; a block it refuses stays with the
// caller and is logged, not failed. Fails only when the clipboard cannot be opened.
Status put_dib_on_clipboard(DibBlock& block);
// The block's pixels as an image with the top row first.
Result<RasterImage> dib_to_image(const DibBlock& block);

// The screen's pixels through GDI (every window as shown, the overlay included).
class Win32ScreenCapture : public ScreenCapture {
public:
    Result<RasterImage> capture(const PhysicalRect& rect) override;
    // One CF_DIB entry, never nothing.
    std::optional<Status> copy_to_clipboard(const PhysicalRect& rect) override;
};

}  // namespace quillet::win32
