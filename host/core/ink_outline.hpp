#pragma once
// The filled outline of a mouse stroke's centre line, built by the same rules
// as the overlay view's committed ink: each side offset by half the width
// along the averaged direction at every centre point (so a line that turns
// sharply between far-apart points comes out thinner there, as the view's
// does), edge points closer than the smoothing spacing left out, half turns
// round sharp corners, and round caps. Both sides are held to one fixture.

#include <vector>

#include "core/ink_trace.hpp"

namespace quillet {

// `width` is the ink's width, `smoothing` the edge point spacing as a share of it.
std::vector<TracePoint> ink_outline(const std::vector<CentrePoint>& centre, double width, double smoothing);

}  // namespace quillet
