#pragma once
// The records of a live-ink trace: its points and its smoothing, shared by the
// trace rules (core/ink_trace.hpp) and the live-ink service that draws them.

#include "geometry.hpp"

namespace quillet {

using TracePoint = Point<double>;  // logical pixels of the window

struct TraceSmoothing {
    double input_streamline = 0;   // 0 keeps each sample where it is; towards 1 it lags more
    double stroke_streamline = 0;  // the centre line's own lag, same scale
    double min_dist_sq = 0;        // squared distance a sample must be from the last kept point
    double outline_spacing = 0;    // least spacing of the outline's edge points, as a share of the width
};

}  // namespace quillet
