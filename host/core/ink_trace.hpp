#pragma once
// The centre line of a live-ink trace, built sample by sample exactly as the
// overlay view builds a mouse stroke's centre line: samples too close to the
// last kept point are dropped, kept ones are pulled towards the last point
// (input smoothing), the centre follows them with a little lag of its own
// (stroke smoothing) once it is as long as the ink is wide, and the lifted
// pointer pins the end. The trace the host
// shows then matches the ink the view commits, so the hand-over is invisible.

#include <optional>
#include <vector>

#include "common/ink_trace_types.hpp"

namespace quillet {

class InkTrace {
public:
    // `width` is the ink's width: the centre line starts bending only once it is that long.
    InkTrace(TracePoint start, double width, TraceSmoothing smoothing);

    // A pointer sample; the centre point it adds, if any.
    std::optional<TracePoint> add(TracePoint sample);
    // The pointer was lifted (at `lifted` when known, else at the last sample);
    // the centre point that ends the line there, if one is needed.
    std::optional<TracePoint> finish(std::optional<TracePoint> lifted = std::nullopt);

    const std::vector<TracePoint>& centre() const { return centre_; }

private:
    TraceSmoothing smoothing_;
    double width_;
    double length_ = 0;
    bool long_enough_ = false;
    TracePoint last_kept_;
    std::optional<TracePoint> last_sample_;
    std::vector<TracePoint> centre_;
};

}  // namespace quillet
