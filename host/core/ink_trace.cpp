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
    : smoothing_(smoothing), width_(width), last_kept_(start), centre_{start} {}

std::optional<TracePoint> InkTrace::add(TracePoint sample) {
    last_sample_ = sample;
    if (dist_sq(last_kept_, sample) < smoothing_.min_dist_sq) return std::nullopt;
    last_kept_ = toward(last_kept_, sample, 1 - smoothing_.input_streamline);
    double share = kMinCentreStep + (1 - smoothing_.stroke_streamline) * (1 - kMinCentreStep);
    TracePoint c = toward(centre_.back(), last_kept_, share);
    if (c == centre_.back()) return std::nullopt;
    // Until the line is as long as the ink is wide its inner points are left out (the end always stays).
    length_ += std::sqrt(dist_sq(c, centre_.back()));
    if (!long_enough_) {
        if (length_ < width_) return std::nullopt;
        long_enough_ = true;
    }
    centre_.push_back(c);
    return c;
}

std::optional<TracePoint> InkTrace::finish(std::optional<TracePoint> lifted) {
    if (lifted) last_sample_ = lifted;
    if (last_sample_ && dist_sq(*last_sample_, last_kept_) >= kPinMinDistSq) last_kept_ = *last_sample_;
    last_sample_.reset();
    if (last_kept_ == centre_.back()) return std::nullopt;
    centre_.push_back(last_kept_);
    return last_kept_;
}

}  // namespace quillet
