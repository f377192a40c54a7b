#pragma once
// Cutting one monitor out of a picture of the whole desktop, such as a
// desktop portal hands over: the picture spans every monitor, possibly in
// device pixels (a scale of the desktop's own pixels, not always a whole one).

#include <optional>
#include <vector>

#include "common/geometry.hpp"
#include "common/raster_image.hpp"
#include "common/result.hpp"

namespace quillet {

// The smallest rectangle holding every monitor; nothing when there is none.
std::optional<PhysicalRect> desktop_bounds(const std::vector<Monitor>& monitors);

// The part of `picture`, a picture of the whole `desktop`, that shows `area` (a rectangle on that
// desktop; a part of it beyond the desktop is left out). The picture's scale is its size over the
// desktop's, one scale for both axes to a pixel of rounding. Fails when the picture is empty or
// incomplete, when it does not show the desktop at one scale, or when the area is off the desktop.
Result<RasterImage> crop_desktop_picture(const RasterImage& picture, const PhysicalRect& desktop, const PhysicalRect& area);

}  // namespace quillet
