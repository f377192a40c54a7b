/*
 * Reads a shared JSON fixture that the views' own tests also check, and compares it with the
 * host's toolbar constants and with toolbar::clamp_into case by case. Both sides therefore keep
 * the same size, margin and clamping.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/toolbar_placement.hpp"
#include "geometry_printers.hpp"

using namespace quillet;

namespace {

// The toolbar's size, margin and clamp as the views' tests check them too.
nlohmann::json fixture() {
    // QUILLET_FIXTURES_DIR is a string macro joined to the file name at compile time. A missing
    // file fails the check, and parsing an empty stream then throws.
    std::ifstream file(QUILLET_FIXTURES_DIR "/toolbar-geometry.json");
    EXPECT_TRUE(file.is_open());
    return nlohmann::json::parse(file);
}

TEST(ToolbarGeometry, PanelSizeAndMarginAreTheViewsOnes) {
    auto f = fixture();
    EXPECT_EQ(toolbar::kPanelWidth, f.at("panelWidth").get<double>());
    EXPECT_EQ(toolbar::kDefaultPanelHeight, f.at("defaultPanelHeight").get<double>());
    EXPECT_EQ(toolbar::kMinPanelHeight, f.at("minPanelHeight").get<double>());
    EXPECT_EQ(toolbar::kMargin, f.at("edgeMargin").get<double>());
}

TEST(ToolbarGeometry, ClampsAsTheViewsDo) {
    auto cases = fixture().at("clamp");
    // Without this check, an empty clamp list would pass without testing anything.
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        const auto& b = c.at("bounds");
        LogicalBounds bounds{b.at("left").get<double>(), b.at("top").get<double>(), b.at("width").get<double>(),
                             b.at("height").get<double>()};
        toolbar::Point p{c.at("point").at("x").get<double>(), c.at("point").at("y").get<double>()};
        toolbar::Point expected{c.at("expected").at("x").get<double>(), c.at("expected").at("y").get<double>()};
        // The case name is attached so a failure points at its fixture entry.
        EXPECT_EQ(toolbar::clamp_into(p, bounds, c.at("panelHeight").get<double>()), expected) << c.at("name").get<std::string>();
    }
}

}  // namespace
