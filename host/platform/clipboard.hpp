#pragma once
// The system clipboard.

#include "common/raster_image.hpp"
#include "common/result.hpp"

namespace quillet {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Called from any thread: replaces the clipboard content with the image, which
    // other programs can paste (as image/png on X11) until it is replaced.
    virtual Status set_image(const RasterImage& image) = 0;
};

}  // namespace quillet
