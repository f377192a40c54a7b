#include "outline_path.hpp"

#include <algorithm>

namespace quillet {

namespace {

// Sides of the area a piece lies wholly on.
enum Side : unsigned { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };

unsigned sides_of(QPointF a, QPointF b, QPointF c, const QRectF& area) {
    const double x1 = std::min({a.x(), b.x(), c.x()}), x2 = std::max({a.x(), b.x(), c.x()});
    const double y1 = std::min({a.y(), b.y(), c.y()}), y2 = std::max({a.y(), b.y(), c.y()});
    unsigned sides = 0;
    if (x2 < area.left()) sides |= kLeft;
    if (x1 > area.right()) sides |= kRight;
    if (y2 < area.top()) sides |= kAbove;
    if (y1 > area.bottom()) sides |= kBelow;
    return sides;
}

}  // namespace

QPainterPath outline_path_near(const std::vector<TracePoint>& outline, const QRectF& area) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const size_t n = outline.size();
    if (n < 2) return path;
    auto at = [&](size_t i) { return QPointF(outline[i % n].x, outline[i % n].y); };
    // The closed curve as a loop of n pieces: piece i (1 to n-1) is the curve from the midpoint
    // before point i (point 0 itself for the first) to the midpoint after it, with point i as
    // control point; piece 0 is the straight line that closes the curve back to point 0.
    struct Piece {
        QPointF from, control, to;
        unsigned sides;
    };
    auto piece = [&](size_t i) {
        if (i == 0) {
            QPointF from = (at(n - 1) + at(0)) / 2;
            return Piece{from, from, at(0), 0};
        }
        QPointF from = i == 1 ? at(0) : (at(i - 1) + at(i)) / 2;
        return Piece{from, at(i), (at(i) + at(i + 1)) / 2, 0};
    };
    std::vector<Piece> pieces;
    pieces.reserve(n);
    size_t first = n;  // a piece near the area, where the path starts (so that it stays near it)
    for (size_t i = 0; i < n; ++i) {
        Piece p = piece(i);
        p.sides = sides_of(p.from, p.control, p.to, area);
        if (!p.sides && first == n) first = i;
        pieces.push_back(p);
    }
    if (first == n) first = 0;
    path.moveTo(pieces[first].from);
    unsigned run = 0;  // the sides every piece left out since the last one drawn lies on
    QPointF end;       // where those left out end
    for (size_t k = 0; k < n; ++k) {
        const Piece& p = pieces[(first + k) % n];
        if (p.sides && (run & p.sides)) {
            run &= p.sides;
            end = p.to;
            continue;
        }
        if (run) path.lineTo(end);
        run = p.sides;
        end = p.to;
        if (!run) path.quadTo(p.control, p.to);
    }
    if (run) path.lineTo(end);
    path.closeSubpath();
    return path;
}

}  // namespace quillet
