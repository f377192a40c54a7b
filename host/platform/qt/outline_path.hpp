#pragma once
// The filled curve of a stroke outline as the views draw it (quadratic pieces
// through the midpoints of the outline's points, the points as control
// points), cut down to what paints a given area.

#include <QPainterPath>
#include <QRectF>
#include <vector>

#include "common/ink_trace_types.hpp"

namespace quillet {

// Fills `area` exactly as the whole curve would, with the non-zero rule: each
// run of pieces that lies wholly to one side of the area (left, right, above
// or below) is replaced by a straight line from its start to its end. The
// loop that run and line close lies on that side too, so it winds round no
// point of the area. A repaint near the pen's tip then costs about the same
// at the end of a long stroke as at its start.
QPainterPath outline_path_near(const std::vector<TracePoint>& outline, const QRectF& area);

}  // namespace quillet
