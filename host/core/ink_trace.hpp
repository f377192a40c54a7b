#pragma once
// The centre line of a live-ink trace, built sample by sample exactly as the
// overlay view builds a mouse stroke's centre line: samples too close to the
// last kept point are dropped, kept ones are pulled towards the last point
// (input smoothing), the centre follows them with a little lag of its own
// (stroke smoothing) once it is as long as the ink is wide, and a lifted
// pointer pins the end. A resting pointer shows the line as if lifted there,
// so the ink reaches the pen; moving on, the line goes on from its kept points.
// The trace the host shows then matches the ink the view commits, so the
// hand-over is invisible.

#include <optional>
#include <vector>

#include "common/ink_trace_types.hpp"

namespace quillet {

// A point of the centre line and the line's length up to it (counting the
// steps left out while the line was shorter than the ink is wide).
struct CentrePoint {
    TracePoint at;
    double run = 0;
    bool operator==(const CentrePoint&) const = default;
};

class InkTrace {
public:
    // `width` is the ink's width: the centre line starts bending only once it is that long.
    InkTrace(TracePoint start, double width, TraceSmoothing smoothing);

    // A pointer sample; whether the centre line changed.
    bool add(TracePoint sample);
    // The line as if the pointer were lifted at `pointer` now (the last sample when not given).
    std::vector<CentrePoint> lifted_at(std::optional<TracePoint> pointer = std::nullopt) const;
    // The pointer was lifted (at `lifted` when known, else at the last sample): the line ends there.
    void finish(std::optional<TracePoint> lifted = std::nullopt);

    const std::vector<CentrePoint>& centre() const { return centre_; }

private:
    TraceSmoothing smoothing_;
    double width_;
    double length_ = 0;
    bool long_enough_ = false;
    TracePoint last_kept_;
    bool kept_any_ = false;
    // What the last kept point added: its step to the length, and whether it added a centre point.
    double last_step_ = 0;
    bool last_appended_ = false;
    std::optional<TracePoint> last_sample_;
    std::vector<CentrePoint> centre_;
};

}  // namespace quillet
