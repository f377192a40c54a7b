#pragma once
// Test doubles for the screen, the clipboard and the PNG decoder.

#include <optional>
#include <string>

#include <fmt/format.h>

#include "platform/clipboard.hpp"
#include "platform/image_decoder.hpp"
#include "platform/screen_capture.hpp"
#include "trace.hpp"

namespace quillet {

// Answers an image of the requested size (no pixel data). With own_clipboard_format it
// copies straight to the clipboard as a system with its own screen-image format does.
class FakeScreenCapture : public ScreenCapture {
public:
    explicit FakeScreenCapture(Trace& trace) : trace_(trace) {}
    std::optional<std::string> error;
    bool own_clipboard_format = false;

    Result<RasterImage> capture(const PhysicalRect& r) override {
        trace_.add(fmt::format("capture {},{} {}x{}", r.x, r.y, r.width, r.height));
        if (error) return Error{*error};
        return RasterImage{r.width, r.height, PixelFormat::Bgrx8, {}};
    }
    std::optional<Status> copy_to_clipboard(const PhysicalRect& r) override {
        if (!own_clipboard_format) return std::nullopt;
        trace_.add(fmt::format("copy_to_clipboard {},{} {}x{}", r.x, r.y, r.width, r.height));
        if (error) return Status{Error{*error}};
        return ok_status();
    }

private:
    Trace& trace_;
};

class FakeClipboard : public Clipboard {
public:
    explicit FakeClipboard(Trace& trace) : trace_(trace) {}
    std::optional<RasterImage> image;
    std::optional<std::string> error;

    Status set_image(const RasterImage& img) override {
        trace_.add(fmt::format("clipboard {}x{}", img.width, img.height));
        if (error) return Error{*error};
        image = img;
        return ok_status();
    }

private:
    Trace& trace_;
};

// Reads the size from a PNG header; anything that is not a PNG fails.
class FakeImageDecoder : public ImageDecoder {
public:
    Result<RasterImage> decode_png(std::span<const uint8_t> bytes) override {
        static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) return Error{"not a PNG file"};
        auto be32 = [&](size_t at) {
            return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
        };
        return RasterImage{be32(16), be32(20), PixelFormat::Rgba8, {}};
    }
};

}  // namespace quillet
