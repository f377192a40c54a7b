#include "ink_outline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillet {

namespace {

// Slightly more than a half turn, so that caps and corners close without a gap.
constexpr double kPiPlus = std::numbers::pi + 0.0001;
// Steps of the start cap and of each corner turn, and of the end cap (one and a half turns).
constexpr int kCapSteps = 13;
constexpr int kEndCapSteps = 29;
// Centre points closer than this to the end of the line are left out of the edges.
constexpr double kEndSkipLength = 3;

struct Step {
    TracePoint at;
    TracePoint v;  // unit vector back towards the previous point
    double run;
};

TracePoint perp(TracePoint v) { return {v.y, -v.x}; }

TracePoint rotate_around(TracePoint q, TracePoint c, double angle) {
    const double s = std::sin(angle);
    const double k = std::cos(angle);
    const double px = q.x - c.x;
    const double py = q.y - c.y;
    return {c.x + px * k - py * s, c.y + px * s + py * k};
}

double dist_sq(TracePoint a, TracePoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// The centre points with their directions; a single point stands for a dot,
// drawn as a line to one pixel down and right.
std::vector<Step> steps_of(const std::vector<CentrePoint>& centre) {
    std::vector<Step> out;
    if (centre.empty()) return out;
    std::vector<CentrePoint> line = centre;
    if (line.size() == 1) line.push_back({{line[0].at.x + 1, line[0].at.y + 1}, std::sqrt(2.0)});
    out.push_back({line[0].at, {1, 1}, 0});
    for (size_t i = 1; i < line.size(); ++i) {
        const TracePoint p = line[i].at;
        const TracePoint prev = line[i - 1].at;
        const double d = std::sqrt(dist_sq(p, prev));
        out.push_back({p, {(prev.x - p.x) / d, (prev.y - p.y) / d}, line[i].run});
    }
    out[0].v = out[1].v;
    return out;
}

}  // namespace

std::vector<TracePoint> ink_outline(const std::vector<CentrePoint>& centre, double width, double smoothing) {
    const double size = std::max(1.0, width);
    const std::vector<Step> pts = steps_of(centre);
    if (pts.empty()) return {};
    const size_t m = pts.size();
    const double total = pts[m - 1].run;
    const double min_dist = (size * smoothing) * (size * smoothing);
    const double r = size / 2;

    std::vector<TracePoint> left;
    std::vector<TracePoint> right;
    TracePoint last_left = pts[0].at;
    TracePoint last_right = last_left;
    TracePoint prev_v = pts[0].v;
    bool prev_corner = false;

    for (size_t i = 0; i < m; ++i) {
        const Step& sp = pts[i];
        const bool is_last = i == m - 1;
        if (!is_last && total - sp.run < kEndSkipLength) continue;
        const Step& next = is_last ? sp : pts[i + 1];
        const double next_dot = is_last ? 1 : sp.v.x * next.v.x + sp.v.y * next.v.y;
        const double prev_dot = sp.v.x * prev_v.x + sp.v.y * prev_v.y;
        if ((prev_dot < 0 && !prev_corner) || next_dot < 0) {
            // Sharp corner: turn half way round the point on both sides.
            const TracePoint off = perp(prev_v);
            const TracePoint l0{sp.at.x - off.x * r, sp.at.y - off.y * r};
            const TracePoint r0{sp.at.x + off.x * r, sp.at.y + off.y * r};
            for (int k = 0; k <= kCapSteps; ++k) {
                const double a = kPiPlus * k / kCapSteps;
                last_left = rotate_around(l0, sp.at, a);
                last_right = rotate_around(r0, sp.at, -a);
                left.push_back(last_left);
                right.push_back(last_right);
            }
            if (next_dot < 0) prev_corner = true;
            continue;
        }
        prev_corner = false;
        if (is_last) {
            const TracePoint off = perp(sp.v);
            left.push_back({sp.at.x - off.x * r, sp.at.y - off.y * r});
            right.push_back({sp.at.x + off.x * r, sp.at.y + off.y * r});
            continue;
        }
        const TracePoint off = perp({next.v.x + (sp.v.x - next.v.x) * next_dot, next.v.y + (sp.v.y - next.v.y) * next_dot});
        const TracePoint cl{sp.at.x - off.x * r, sp.at.y - off.y * r};
        if (i <= 1 || dist_sq(cl, last_left) > min_dist) {
            left.push_back(cl);
            last_left = cl;
        }
        const TracePoint cr{sp.at.x + off.x * r, sp.at.y + off.y * r};
        if (i <= 1 || dist_sq(cr, last_right) > min_dist) {
            right.push_back(cr);
            last_right = cr;
        }
        prev_v = sp.v;
    }

    const TracePoint a = pts[0].at;
    const TracePoint b = pts[m - 1].at;
    const TracePoint d = perp({-pts[m - 1].v.x, -pts[m - 1].v.y});
    const TracePoint e{b.x + d.x * r, b.y + d.y * r};
    std::vector<TracePoint> outline = left;
    for (int k = 1; k <= kEndCapSteps; ++k) outline.push_back(rotate_around(e, b, kPiPlus * 3 * k / kEndCapSteps));
    outline.insert(outline.end(), right.rbegin(), right.rend());
    for (int k = 1; k <= kCapSteps; ++k) outline.push_back(rotate_around(right.front(), a, kPiPlus * k / kCapSteps));
    return outline;
}

}  // namespace quillet
