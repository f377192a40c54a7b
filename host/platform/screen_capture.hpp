#pragma once
// Reading what is on screen.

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
};

}  // namespace quillet
