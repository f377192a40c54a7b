/*
 * Tests the system theme logic in two layers. decide_system_theme is the pure choice of scheme,
 * origin and panel from a portal value and a palette. SystemTheme follows a FakeSystemThemeSource,
 * announces scheme changes through RecordingEvents, and logs each new scheme and each switch of
 * source. It answers the get_system_theme command and calls on_change listeners with both the
 * scheme and the panel scheme.
 */
#include "core/system_theme.hpp"

#include <gtest/gtest.h>

#include "log_capture.hpp"
#include "platform/fake/fake_system_theme_source.hpp"
#include "platform/fake/recording_events.hpp"

namespace quillet {
namespace {

constexpr PaletteColours kLightPalette{{239, 239, 239}, {0, 0, 0}};
constexpr PaletteColours kDarkPalette{{42, 42, 42}, {250, 250, 250}};
// Both colours are equal here. The table below expects Unknown for this palette when there is no
// portal.
constexpr PaletteColours kFlatPalette{{128, 128, 128}, {128, 128, 128}};

// portal is the raw preference value: nullopt means no portal. In the table, 1 means dark, 2 means
// light, and 0 or any other value leaves the decision to the palette.
struct DecisionCase {
    const char* name;
    std::optional<uint32_t> portal;
    PaletteColours palette;
    ColorScheme scheme;
    SystemThemeOrigin origin;
};

class SystemThemeDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(SystemThemeDecisionTest, DecidesSchemeAndOrigin) {
    const auto& c = GetParam();
    // The third input, the panel reading, is absent, so panel must equal the decided scheme.
    auto decision = decide_system_theme({c.portal, c.palette, std::nullopt});
    EXPECT_EQ(decision.scheme, c.scheme);
    EXPECT_EQ(decision.origin, c.origin);
    EXPECT_EQ(decision.panel, c.scheme);  // no reading of its own: the panel is the apps' setting
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemThemeDecisionTest,
    ::testing::Values(DecisionCase{"PortalDarkOverLightPalette", 1u, kLightPalette, ColorScheme::Dark, SystemThemeOrigin::Portal},
                      DecisionCase{"PortalLightOverDarkPalette", 2u, kDarkPalette, ColorScheme::Light, SystemThemeOrigin::Portal},
                      DecisionCase{"PortalNoPreferenceLeavesPalette", 0u, kDarkPalette, ColorScheme::Dark, SystemThemeOrigin::Palette},
                      DecisionCase{"PortalUnknownValueLeavesPalette", 7u, kLightPalette, ColorScheme::Light, SystemThemeOrigin::Palette},
                      DecisionCase{"NoPortalDarkPalette", std::nullopt, kDarkPalette, ColorScheme::Dark, SystemThemeOrigin::Palette},
                      DecisionCase{"NoPortalLightPalette", std::nullopt, kLightPalette, ColorScheme::Light, SystemThemeOrigin::Palette},
                      DecisionCase{"NoPortalFlatPalette", std::nullopt, kFlatPalette, ColorScheme::Unknown, SystemThemeOrigin::Palette}),
    [](const auto& info) { return std::string(info.param.name); });

class SystemThemeTest : public ::testing::Test {
protected:
    // Payloads of the system theme event only, in the order they were emitted.
    std::vector<nlohmann::ordered_json> announced() const {
        std::vector<nlohmann::ordered_json> out;
        for (auto& e : events.events())
            if (e.event == kSystemThemeEvent) out.push_back(e.payload);
        return out;
    }
    // Builds a fresh catalogue on each call and dispatches get_system_theme as the overlay. The
    // result is "light", "dark", or null when the scheme is Unknown.
    nlohmann::ordered_json answer() {
        CommandCatalogue catalogue;
        theme.add_commands(catalogue);
        auto r = catalogue.dispatch("overlay", "get_system_theme", "{}");
        EXPECT_TRUE(r.ok());
        return r.value();
    }

    test_support::LogCapture logs;
    // Starts on the light palette, so start() reads light before any portal value arrives.
    FakeSystemThemeSource source{kLightPalette};
    RecordingEvents events;
    SystemTheme theme{source, events};
};

TEST_F(SystemThemeTest, PaletteStandsInUntilThePortalAnswersThenThePortalIsFollowed) {
    theme.start();
    EXPECT_EQ(answer(), "light");
    source.portal(1u);
    EXPECT_EQ(answer(), "dark");
    source.portal(2u);
    // A repeated portal value changes nothing, so there is no extra announcement or log line.
    source.portal(2u);
    // The dark palette is ignored while the portal states a preference. This is why only three
    // schemes are announced and the source line is logged once.
    source.palette(kDarkPalette);  // the portal still states a preference
    EXPECT_EQ(answer(), "light");
    EXPECT_EQ(announced(), (std::vector<nlohmann::ordered_json>{"light", "dark", "light"}));
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"info: System theme is light", "info: System theme source: desktop portal",
                                                      "info: System theme is dark", "info: System theme is light"}));
}

TEST_F(SystemThemeTest, WithoutAPortalThePaletteIsFollowedAndLoggedAsTheSource) {
    theme.start();
    source.portal(std::nullopt);
    source.palette(kDarkPalette);
    // The flat palette makes the scheme Unknown. answer() then gives null, and no third
    // announcement is made.
    source.palette(kFlatPalette);
    EXPECT_EQ(answer(), nullptr);
    EXPECT_EQ(announced(), (std::vector<nlohmann::ordered_json>{"light", "dark"}));
    EXPECT_TRUE(logs.contains("info: System theme source: Qt palette"));
}

TEST_F(SystemThemeTest, APortalWithoutPreferenceHandsOverToThePaletteAndBack) {
    theme.start();
    source.portal(1u);
    // Value 0 hands control back to the palette, which announces light and logs the palette
    // source. Value 1 then switches back and logs the portal source a second time.
    source.portal(0u);
    source.portal(1u);
    EXPECT_EQ(announced(), (std::vector<nlohmann::ordered_json>{"light", "dark", "light", "dark"}));
    auto lines = logs.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "info: System theme source: desktop portal"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "info: System theme source: Qt palette"), 1);
}

TEST_F(SystemThemeTest, APanelOfItsOwnMovesOnlyTheListenerAndTheViewsFollowTheApps) {
    std::vector<std::pair<ColorScheme, ColorScheme>> heard;
    theme.on_change([&](ColorScheme scheme, ColorScheme panel) { heard.emplace_back(scheme, panel); });
    theme.start();
    // Before any panel reading, panel() follows the apps' scheme.
    EXPECT_EQ(theme.panel(), ColorScheme::Light);  // no reading of its own: the panel is the apps' setting
    source.portal(2u);
    // Portal value 2 kept the scheme light, so no listener call was made. This panel value only
    // changes the second value reported to listeners.
    source.panel(1u);  // light apps on a dark taskbar
    EXPECT_EQ(answer(), "light");
    EXPECT_EQ(theme.panel(), ColorScheme::Dark);
    source.portal(1u);
    source.panel(2u);
    using S = ColorScheme;
    // Traced: start gives (Light, Light), panel 1 gives (Light, Dark), portal 1 gives (Dark,
    // Dark), and panel 2 gives (Dark, Light). Panel changes are never announced as events.
    EXPECT_EQ(heard, (std::vector<std::pair<S, S>>{{S::Light, S::Light}, {S::Light, S::Dark}, {S::Dark, S::Dark}, {S::Dark, S::Light}}));
    EXPECT_EQ(announced(), (std::vector<nlohmann::ordered_json>{"light", "dark"}));
}

TEST_F(SystemThemeTest, AFailedAnnouncementIsLoggedAndTheReadingKept) {
    theme.start();
    events.fail_with("no views");
    // The emit fails, yet the new reading is still stored and the failure is logged as a warning.
    source.portal(1u);
    EXPECT_EQ(answer(), "dark");
    EXPECT_TRUE(logs.contains("warn: Failed to emit system-theme-changed: no views"));
}

}  // namespace
}  // namespace quillet
