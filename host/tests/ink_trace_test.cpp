#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/ink_outline.hpp"
#include "core/ink_trace.hpp"

namespace quillet {
namespace {

nlohmann::json fixture() {
    std::ifstream file(QUILLET_FIXTURES_DIR "/live-ink-trace.json");
    EXPECT_TRUE(file) << "fixture missing";
    return file ? nlohmann::json::parse(file) : nlohmann::json::array();
}

InkTrace traced(const nlohmann::json& c) {
    const auto& pts = c["points"];
    TraceSmoothing smoothing{c["inputStreamline"], c["strokeStreamline"], c["minDistSq"], c["outlineSpacing"]};
    InkTrace trace({pts[0][0], pts[0][1]}, c["step"].get<double>(), smoothing);
    for (size_t i = 1; i < pts.size(); ++i) trace.add({pts[i][0], pts[i][1]});
    return trace;
}

void expect_points(const std::vector<TracePoint>& got, const nlohmann::json& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i][0].get<double>(), 1e-9) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i][1].get<double>(), 1e-9) << what << " point " << i;
    }
}

std::vector<TracePoint> positions(const std::vector<CentrePoint>& line) {
    std::vector<TracePoint> out;
    for (const auto& p : line) out.push_back(p.at);
    return out;
}

// The same cases the overlay view's tests hold its committed mouse strokes to:
// the centre line and the filled outline, whose sides come closer together
// where a line turns sharply between far-apart points.
TEST(InkTrace, FollowsTheCentreLineAndOutlineTheViewCommits) {
    auto cases = fixture();
    ASSERT_GE(cases.size(), 9u);
    for (const auto& c : cases) {
        const std::string name = c["name"];
        InkTrace trace = traced(c);
        trace.finish();
        expect_points(positions(trace.centre()), c["centre"], name + " centre");
        expect_points(ink_outline(trace.centre(), c["step"], c["outlineSpacing"]), c["outline"], name + " outline");
    }
}

// A pointer resting where the stroke will be lifted shows the ink the view
// commits at the lift, before the lift: the end at the pointer, not short of it.
TEST(InkTrace, ShowsARestingStrokeAsTheViewCommitsIt) {
    for (const auto& c : fixture()) {
        if (!c.value("rest", false)) continue;
        const std::string name = c["name"];
        InkTrace trace = traced(c);
        const auto& end = c["points"].back();
        const TracePoint pointer{end[0], end[1]};
        ASSERT_NE(trace.centre().back().at, pointer) << name << ": smoothing keeps the moving line short of the pointer";
        auto resting = trace.lifted_at();
        EXPECT_EQ(resting.back().at, pointer) << name;
        expect_points(positions(resting), c["centre"], name + " resting centre");
        expect_points(ink_outline(resting, c["step"], c["outlineSpacing"]), c["outline"], name + " resting outline");
        // Moving on, the line goes on from its kept points as if it had not rested.
        EXPECT_EQ(trace.add({pointer.x + 40, pointer.y}), true) << name;
        EXPECT_NE(trace.centre().back().at, (TracePoint{pointer.x + 40, pointer.y})) << name;
    }
}

TEST(InkTrace, ReportsOnlyTheSamplesThatExtendTheLine) {
    InkTrace trace({0, 0}, 1, {0, 0, 6.4, 0});
    EXPECT_FALSE(trace.add({1, 0})) << "closer than the thinning distance";
    EXPECT_TRUE(trace.add({10, 0}));
    EXPECT_FALSE(trace.add({10, 0})) << "no move";
    EXPECT_FALSE(trace.add({11, 0}));
    trace.finish();
    EXPECT_EQ(positions(trace.centre()), (std::vector<TracePoint>{{0, 0}, {10, 0}, {11, 0}})) << "the lift pins the end to the pointer";

    InkTrace lifted_elsewhere({0, 0}, 1, {0, 0, 6.4, 0});
    lifted_elsewhere.add({10, 0});
    lifted_elsewhere.finish(TracePoint{14, 0});
    EXPECT_EQ(positions(lifted_elsewhere.centre()).back(), (TracePoint{14, 0})) << "the release's own position wins";

    InkTrace smoothed({0, 0}, 1, {0.5, 0, 6.4, 0});
    smoothed.add({20, 0});
    smoothed.finish(TracePoint{10.2, 0});
    EXPECT_EQ(positions(smoothed.centre()), (std::vector<TracePoint>{{0, 0}, {10, 0}})) << "an end within half a pixel stays";
}

}  // namespace
}  // namespace quillet
