#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/ink_trace.hpp"

namespace quillet {
namespace {

// The same cases the overlay view's tests hold its committed mouse strokes to.
TEST(InkTrace, FollowsTheCentreLineTheViewCommits) {
    std::ifstream file(QUILLET_FIXTURES_DIR "/live-ink-trace.json");
    ASSERT_TRUE(file) << "fixture missing";
    auto cases = nlohmann::json::parse(file);
    ASSERT_GE(cases.size(), 4u);
    for (const auto& c : cases) {
        const auto& pts = c["points"];
        TraceSmoothing smoothing{c["inputStreamline"], c["strokeStreamline"], c["minDistSq"]};
        InkTrace trace({pts[0][0], pts[0][1]}, c["step"].get<double>(), smoothing);
        for (size_t i = 1; i < pts.size(); ++i) trace.add({pts[i][0], pts[i][1]});
        trace.finish();
        const auto& want = c["centre"];
        const auto& got = trace.centre();
        ASSERT_EQ(got.size(), want.size()) << c["name"];
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i][0].get<double>(), 1e-9) << c["name"] << " point " << i;
            EXPECT_NEAR(got[i].y, want[i][1].get<double>(), 1e-9) << c["name"] << " point " << i;
        }
    }
}

TEST(InkTrace, ReportsOnlyThePointsThatExtendTheLine) {
    InkTrace trace({0, 0}, 1, {0, 0, 6.4});
    EXPECT_EQ(trace.add({1, 0}), std::nullopt) << "closer than the thinning distance";
    EXPECT_EQ(trace.add({10, 0}), (TracePoint{10, 0}));
    EXPECT_EQ(trace.add({10, 0}), std::nullopt) << "no move";
    EXPECT_EQ(trace.add({11, 0}), std::nullopt);
    EXPECT_EQ(trace.finish(), (TracePoint{11, 0})) << "the lift pins the end to the pointer";
    EXPECT_EQ(trace.finish(), std::nullopt) << "already there";

    InkTrace lifted_elsewhere({0, 0}, 1, {0, 0, 6.4});
    lifted_elsewhere.add({10, 0});
    EXPECT_EQ(lifted_elsewhere.finish(TracePoint{14, 0}), (TracePoint{14, 0})) << "the release's own position wins";
}

}  // namespace
}  // namespace quillet
