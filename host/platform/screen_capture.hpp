#pragma once
// Reading what is on screen.

#include <optional>

#include "common/geometry.hpp"
#include "common/raster_image.hpp"
#include "common/result.hpp"

namespace quillet {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Called from any thread: the pixels of a desktop rectangle (every window in
    // it as shown, annotations included), one image pixel per physical pixel.
    virtual Result<RasterImage> capture(const PhysicalRect& rect) = 0;
    // Called from any thread: copies the rectangle's pixels straight onto the system clipboard in the
    // system's own screen-image format (Windows: one CF_DIB entry). Nothing when the system has no
    // such format: the caller then captures and hands the image to the clipboard service. A capture
    // error fails; a clipboard that refuses the image is logged and still counts as a copy.
    virtual std::optional<Status> copy_to_clipboard(const PhysicalRect& rect) = 0;
};

}  // namespace quillet
