#include "ink_trace.hpp"

#include <cmath>

namespace quillet {

namespace {

// Lowest share of each step the centre line moves (full stroke smoothing).
constexpr double kMinCentreStep = 0.15;
// An end closer than this (squared) to the lifted pointer stays where it is.
constexpr double kPinMinDistSq = 0.25;

double dist_sq(TracePoint a, TracePoint b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

TracePoint toward(TracePoint from, TracePoint to, double share) {
    return {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
}

}  // namespace

InkTrace::InkTrace(TracePoint start, double width, TraceSmoothing smoothing)
    : smoothing_(smoothing), width_(width), last_kept_(start), centre_{{start, 0}} {}

bool InkTrace::add(TracePoint sample) {
    last_sample_ = sample;
    if (dist_sq(last_kept_, sample) < smoothing_.min_dist_sq) return false;
    last_kept_ = toward(last_kept_, sample, 1 - smoothing_.input_streamline);
    kept_any_ = true;
    last_step_ = 0;
    last_appended_ = false;
    double share = kMinCentreStep + (1 - smoothing_.stroke_streamline) * (1 - kMinCentreStep);
    TracePoint from = centre_.back().at;
    TracePoint c = toward(from, last_kept_, share);
    if (c == from) return false;
    // Until the line is as long as the ink is wide its inner points are left out (the end always stays).
    last_step_ = std::sqrt(dist_sq(c, from));
    length_ += last_step_;
    if (!long_enough_) {
        if (length_ < width_) return false;
        long_enough_ = true;
    }
    centre_.push_back({c, length_});
    last_appended_ = true;
    return true;
}

std::vector<CentrePoint> InkTrace::lifted_at(std::optional<TracePoint> pointer) const {
    std::vector<CentrePoint> line = centre_;
    auto end = pointer ? pointer : last_sample_;
    double length = length_;
    TracePoint last = last_kept_;
    if (end && dist_sq(*end, last_kept_) >= kPinMinDistSq) {
        // The pointer is a point of its own: the line runs on to it.
        last = *end;
    } else if (kept_any_) {
        // The last kept point ends the line itself, instead of the centre point that lags it.
        if (last_appended_) line.pop_back();
        length -= last_step_;
    } else {
        // A tap: a line to one pixel down and right, as the view draws it.
        line.push_back({{last.x + 1, last.y + 1}, std::sqrt(2.0)});
        return line;
    }
    TracePoint from = line.back().at;
    if (last != from) line.push_back({last, length + std::sqrt(dist_sq(last, from))});
    return line;
}

void InkTrace::finish(std::optional<TracePoint> lifted) {
    centre_ = lifted_at(lifted);
    last_sample_.reset();
}

}  // namespace quillet
