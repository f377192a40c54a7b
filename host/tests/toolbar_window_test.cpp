/*
 * Tests the toolbar window service on OverlayFixture's fakes for windows, screens, the event loop,
 * the call trace, the journal and emitted events. The tests cover creation on first need and retry
 * after failure, and clamping into the monitor in logical pixels using the overlay's scale and the
 * toolbar's own scale and height. They also cover popups with height limits and journal records,
 * click-through suppression, restacking, config saves, and holding back any show until the view
 * has reported its size through place_from_view.
 */
#include <gmock/gmock.h>

#include "core/config_commands.hpp"
#include "overlay_fixture.hpp"

using namespace quillet;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace {

class ToolbarWindowTest : public test_support::OverlayFixture {
protected:
    // Counts the positioning event, whose name is followed by a null payload in the recorded
    // names.
    long positioned_events() {
        auto names = event_names();
        return std::count(names.begin(), names.end(), "toolbar-window-positioned null");
    }
    // The newest popup record of the journal.
    std::optional<DiagnosticEvent> popup_entry() {
        // Scans from the end, so a later popup's record wins over earlier ones.
        auto entries = state.journal.entries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->message == "toolbar popup positioned") return *it;
        return std::nullopt;
    }
};

TEST_F(ToolbarWindowTest, CreatedOnFirstNeedNearTheTopRightOfTheCursorMonitor) {
    EXPECT_FALSE(windows.exists("toolbar"));
    services.toolbar.ensure();
    ASSERT_TRUE(windows.exists("toolbar"));
    const auto& definition = toolbar().definition;
    EXPECT_EQ(definition.page, "index.html#toolbar");
    EXPECT_EQ(definition.title, "Quillet");
    EXPECT_EQ(definition.logical_width, 340);
    EXPECT_EQ(definition.logical_height, 234);
    EXPECT_FALSE(definition.takes_focus) << "a click in the toolbar leaves the keyboard where it was";
    EXPECT_EQ(toolbar().position, (PhysicalPoint{1564, 40}));
    EXPECT_TRUE(toolbar().topmost);
    EXPECT_FALSE(toolbar().visible);
    trace.clear();
    // A second ensure finds the window and creates nothing.
    services.toolbar.ensure();
    EXPECT_FALSE(trace.contains("create toolbar"));
}

TEST_F(ToolbarWindowTest, FailedCreationIsLoggedAndTriedAgainNextTime) {
    windows.create_error = "no web view";
    services.toolbar.synchronise(true);
    EXPECT_TRUE(logs.contains("warn: Failed to create toolbar window: no web view"));
    EXPECT_FALSE(windows.exists("toolbar"));
    windows.create_error.reset();
    // Drawing the view is needed before synchronise(true) can make the window visible. The retry
    // itself happens on the next synchronise.
    toolbar_view_drawn();
    services.toolbar.synchronise(true);
    EXPECT_TRUE(toolbar().visible);
}

TEST_F(ToolbarWindowTest, AlwaysVisibleToolbarIsPulledOnToTheMonitorAtDrawingStartOnlyWhenOff) {
    struct Case {
        PhysicalPoint start, end;
        int positioned_events;
    };
    set_config([](AppConfig& c) { c.general.toolbar_visibility = ToolbarVisibility::Always; });
    toolbar_view_drawn();
    // A start at 2500 lies off the 1920-wide monitor and is pulled to 1920 - 320 - 8 = 1592 with
    // one event. A start at (500, 300) is already on the monitor, so it stays put and no event is
    // sent.
    for (auto [start, end, events] : {Case{{2500, 100}, {1592, 100}, 1}, Case{{500, 300}, {500, 300}, 0}}) {
        toolbar().position = start;
        auto before = positioned_events();
        modes.toggle_drawing();
        EXPECT_EQ(toolbar().position, end) << start.x;
        EXPECT_EQ(positioned_events() - before, events) << start.x;
        // Leaving drawing mode makes the next toggle a fresh drawing start.
        modes.exit_drawing();
    }
}

TEST_F(ToolbarWindowTest, ClampUsesBothScalesAndTheToolbarsOwnHeight) {
    screens.monitor_list = {{{0, 0, 3840, 2160}, true, 1.5}};
    screens.cursor = PhysicalPoint{100, 100};
    set_config([](AppConfig& c) { c.general.toolbar_visibility = ToolbarVisibility::Always; });
    toolbar_view_drawn();
    // At (4000, 3000) physical = (2666.7, 2000) logical; 300 physical high = 200 logical.
    toolbar().position = PhysicalPoint{4000, 3000};
    toolbar().size = PhysicalSize{480, 300};
    // Size and scale together give the toolbar's own height, 200 logical, which the clamp uses
    // instead of the default 234.
    toolbar().scale = 1.5;
    modes.toggle_drawing();
    // Logical bounds 2560 x 1440: x = 2560 - 320 - 8, y = 1440 - 200 - 8; times the overlay's 1.5.
    EXPECT_EQ(toolbar().position, (PhysicalPoint{3348, 1848}));
}

TEST_F(ToolbarWindowTest, PopupAtTheCornerIsClampedAndJournaled) {
    toolbar_view_drawn();
    modes.toggle_drawing();
    services.toolbar.popup({true, 5.0, 5.0, std::nullopt});
    // A request at (5, 5) is pushed to the 8-pixel margin on both axes.
    EXPECT_EQ(toolbar().position, (PhysicalPoint{8, 8}));
    // The window is one physical pixel shorter than the 234 panel height.
    EXPECT_EQ(toolbar().size, (PhysicalSize{320, 233}));
    EXPECT_TRUE(toolbar().visible);
    EXPECT_EQ(positioned_events(), 1);
    auto entry = popup_entry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->category, "ui");
    EXPECT_EQ(entry->level, "info");
    EXPECT_EQ(*entry->detail, (nlohmann::json{{"requested", {{"x", 5.0}, {"y", 5.0}}},
                                              {"clamped", {{"x", 8.0}, {"y", 8.0}}},
                                              {"panelHeight", 234.0},
                                              {"monitorBounds", {{"left", 0.0}, {"top", 0.0}, {"width", 1920.0}, {"height", 1080.0}}},
                                              {"overlayScale", 1.0}}));
}

TEST_F(ToolbarWindowTest, PopupHeightBelowTheMinimumFallsBackToTheWindowThenTheDefault) {
    modes.toggle_drawing();
    services.toolbar.ensure();
    toolbar().size = PhysicalSize{340, 150};
    // 40 is below the minimum, so the current window height of 150 is used and the window becomes
    // 149.
    services.toolbar.popup({true, 100.0, 100.0, 40.0});
    EXPECT_EQ(popup_entry()->detail->at("panelHeight"), 150.0);
    EXPECT_EQ(toolbar().size, (PhysicalSize{320, 149}));

    // 50 is also below the minimum, so the default 234 is used instead.
    toolbar().size = PhysicalSize{340, 50};
    services.toolbar.popup({true, 100.0, 100.0, 40.0});
    EXPECT_EQ(popup_entry()->detail->at("panelHeight"), 234.0);
}

TEST_F(ToolbarWindowTest, PopupHeightIsBoundedByTheMonitor) {
    modes.toggle_drawing();
    // 1080 - 2 x 8 = 1064 logical pixels at most; the window is one physical pixel shorter.
    for (double height : {1e308, 5000.0, 1065.0}) {
        // 1e308 is accepted without overflow and capped like any other height. The cap moves y up
        // to the margin so the toolbar fits.
        services.toolbar.popup({true, 100.0, 500.0, height});
        EXPECT_EQ(popup_entry()->detail->at("panelHeight"), 1064.0) << height;
        EXPECT_EQ(toolbar().position, (PhysicalPoint{100, 8})) << height;
        EXPECT_EQ(toolbar().size, (PhysicalSize{320, 1063})) << height;
    }
    // The next popup without a height goes by the window's own height, which stayed on the monitor.
    services.toolbar.popup({true, 100.0, 500.0, std::nullopt});
    // With no height given, the window's 1063 becomes the panel height, and the window shrinks by
    // one more pixel.
    EXPECT_EQ(toolbar().size, (PhysicalSize{320, 1062}));
    services.toolbar.popup({true, 100.0, 500.0, 1064.0});
    EXPECT_EQ(toolbar().size, (PhysicalSize{320, 1063}));
}

TEST_F(ToolbarWindowTest, PopupOnAVeryLowMonitorKeepsTheMinimumHeight) {
    screens.monitor_list = {{{0, 0, 1920, 60}, true, 1.0}};
    screens.cursor = PhysicalPoint{960, 30};
    modes.toggle_drawing();
    // 60 - 2 x 8 leaves 44, which is below the minimum, so the minimum of 64 wins even though it
    // does not fit.
    services.toolbar.popup({true, 100.0, 20.0, 1e308});
    EXPECT_EQ(popup_entry()->detail->at("panelHeight"), 64.0);
    EXPECT_EQ(toolbar().position, (PhysicalPoint{100, 8}));
}

TEST_F(ToolbarWindowTest, PopupAtScaleOneAndAHalf) {
    screens.monitor_list = {{{0, 0, 3840, 2160}, true, 1.5}};
    modes.toggle_drawing();
    services.toolbar.popup({true, 100.0, 100.0, 234.0});
    // At scale 1.5, logical (100, 100) becomes physical (150, 150). 320 x 234 logical becomes 480
    // x 351, and the window is one pixel shorter at 350.
    EXPECT_EQ(toolbar().position, (PhysicalPoint{150, 150}));
    EXPECT_EQ(toolbar().size, (PhysicalSize{480, 350}));
}

TEST_F(ToolbarWindowTest, PopupWithoutAPointShowsTheToolbarWhereItIs) {
    modes.toggle_drawing();
    toolbar_view_drawn();
    toolbar().position = PhysicalPoint{700, 400};
    // Without x there is no placement: no journal record and no positioning event, only a show in
    // place.
    services.toolbar.popup({true, std::nullopt, 200.0, std::nullopt});
    EXPECT_TRUE(toolbar().visible);
    EXPECT_EQ(toolbar().position, (PhysicalPoint{700, 400}));
    EXPECT_FALSE(popup_entry());
    EXPECT_EQ(positioned_events(), 0);
}

TEST_F(ToolbarWindowTest, PopupWithoutMonitorBoundsKeepsTheRequestedPoint) {
    modes.toggle_drawing();
    overlay().queries_fail = true;
    // With monitor queries failing there are no bounds, so the point is used unclamped, even off
    // screen.
    services.toolbar.popup({true, -50.0, 3000.0, std::nullopt});
    EXPECT_EQ(toolbar().position, (PhysicalPoint{-50, 3000}));
    EXPECT_EQ(popup_entry()->detail->at("monitorBounds"), nullptr);
}

TEST_F(ToolbarWindowTest, EveryShowingPopupSuppressesClickThroughFor800ms) {
    modes.toggle_drawing();
    loop.advance(1s);
    services.toolbar.popup({true, std::nullopt, std::nullopt, std::nullopt});
    // The deadline counts from the loop's current time at the moment of the show.
    EXPECT_EQ(state.suppression_deadline(), loop.now() + 800ms);
    auto deadline = state.suppression_deadline();
    loop.advance(1s);
    // Hiding moves the toolbar nowhere and leaves the earlier deadline untouched.
    services.toolbar.popup({false, 10.0, 10.0, std::nullopt});
    EXPECT_FALSE(toolbar().visible);
    EXPECT_EQ(state.suppression_deadline(), deadline) << "hiding sets no suppression";
}

TEST_F(ToolbarWindowTest, RaiseRestacksOnlyAVisibleToolbarOverlayFirst) {
    modes.toggle_drawing();
    services.toolbar.ensure();
    trace.clear();
    services.toolbar.raise_above_overlay();
    EXPECT_TRUE(trace.lines().empty()) << "hidden toolbar: nothing changes";

    toolbar().visible = true;
    services.toolbar.raise_above_overlay();
    // Both windows are made topmost, then raised overlay first, so the toolbar ends up above the
    // overlay.
    EXPECT_THAT(trace.lines(), ElementsAre("set_always_on_top overlay true", "set_always_on_top toolbar true", "raise_topmost overlay",
                                           "raise_topmost toolbar"));
}

TEST_F(ToolbarWindowTest, AFieldSaveReplacesTheToolbarOnlyWhenItsVisibilityChangesWhileShown) {
    CommandCatalogue catalogue;
    // Saves go through the real config commands, with the fixture's services receiving the side
    // effects.
    add_config_commands(catalogue, ConfigCommandDeps{&state, &events, &config_store, {&services}});
    auto save = [&](const char* key, const char* value) {
        auto answer = catalogue.dispatch("overlay", "save_general_field", nlohmann::json{{"key", key}, {"value", value}}.dump());
        ASSERT_TRUE(answer.ok());
        EXPECT_EQ(answer.value()["ok"], true);
    };

    save("toolbarVisibility", "always");
    // Saving "always" while the overlay is hidden creates no toolbar.
    EXPECT_FALSE(windows.exists("toolbar")) << "hidden overlay: nothing to place";
    save("toolbarVisibility", "space");
    toolbar_view_drawn();
    modes.toggle_drawing();
    services.toolbar.popup({true, 100.0, 100.0, std::nullopt});
    ASSERT_TRUE(toolbar().visible);
    // A cursor-style save, or one that repeats the visibility, leaves the open popup where it is.
    save("penCursorStyle", "dot");
    EXPECT_TRUE(toolbar().visible);
    save("toolbarVisibility", "space");
    EXPECT_TRUE(toolbar().visible);
    save("toolbarVisibility", "always");
    EXPECT_TRUE(toolbar().visible);
    save("toolbarVisibility", "space");
    // Only a real change of visibility while shown replaces the popup. Going back to "space" hides
    // it.
    EXPECT_FALSE(toolbar().visible);
}

TEST_F(ToolbarWindowTest, NeverShownBeforeItsViewHasSizedItToThePanel) {
    set_config([](AppConfig& c) { c.general.toolbar_visibility = ToolbarVisibility::Always; });
    modes.toggle_drawing();
    services.toolbar.popup({true, 100.0, 100.0, std::nullopt});
    EXPECT_FALSE(toolbar().visible) << "an empty window would swallow presses unseen";

    // Only width and height are given, and the 0.4 height rounds up to the one-pixel minimum.
    services.toolbar.place_from_view({std::nullopt, std::nullopt, 320.0, 0.4});
    EXPECT_TRUE(toolbar().visible) << "the show asked for earlier happens now";
    EXPECT_EQ(toolbar().size, (PhysicalSize{320, 1})) << "never below one pixel";
    EXPECT_TRUE(toolbar().topmost);

    modes.exit_drawing();
    // The earlier exit from drawing hid the toolbar, so this sizing shows nothing.
    services.toolbar.place_from_view({std::nullopt, std::nullopt, 320.0, 200.0});
    EXPECT_FALSE(toolbar().visible) << "a hide in between cancels the pending show";
}

TEST_F(ToolbarWindowTest, HiddenWhileWaitingForItsViewStaysHidden) {
    modes.toggle_drawing();
    services.toolbar.synchronise(true);
    services.toolbar.synchronise(false);
    services.toolbar.place_from_view({std::nullopt, std::nullopt, 320.0, 200.0});
    EXPECT_FALSE(toolbar().visible);
}

TEST_F(ToolbarWindowTest, TheViewPlacesItsWindowInLogicalPixelsAtTheToolbarsScale) {
    // Before ensure there is no window, and place_from_view does not create one.
    services.toolbar.place_from_view({10.0, 10.0, 320.0, 200.0});
    EXPECT_FALSE(windows.exists("toolbar")) << "nothing is created for it";
    services.toolbar.ensure();
    toolbar().scale = 1.5;
    struct Case {
        ViewPlacement placement;
        PhysicalPoint position;
        PhysicalSize size;
    };
    // At scale 1.5, (100, 50.5) becomes (150, 75.75) and rounds to 76. 320 x 300 becomes 480 x
    // 450. A half pair, or a NaN x, leaves the position as it was. Huge sizes are capped to the
    // 1920 x 1080 monitor.
    for (const auto& c : std::vector<Case>{
             {{100.0, 50.5, std::nullopt, std::nullopt}, {150, 76}, {340, 234}},
             {{std::nullopt, std::nullopt, 320.0, 300.0}, {150, 76}, {480, 450}},
             {{-20.0, std::nullopt, 320.0, std::nullopt}, {150, 76}, {480, 450}},  // half a pair does nothing
             {{std::nan(""), 1.0, 1e308, 1e308}, {150, 76}, {1920, 1080}},         // no larger than the monitor
         }) {
        services.toolbar.place_from_view(c.placement);
        EXPECT_EQ(toolbar().position, c.position);
        EXPECT_EQ(toolbar().size, c.size);
    }
    auto geometry = services.toolbar.geometry();
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->position, (PhysicalPoint{150, 76}));
    EXPECT_EQ(geometry->scale, 1.5);
}

TEST_F(ToolbarWindowTest, TheViewsPlacementStaysOnAMonitor) {
    cursor_on_left_monitor();  // (-1280, 0) 1280 x 1024 beside the primary (0, 0) 1920 x 1080
    services.toolbar.ensure();
    struct Case {
        const char* name;
        ViewPlacement placement;
        PhysicalPoint position;
        PhysicalSize size;
    };
    const Case cases[] = {
        {"inside", {100.0, 50.0, 320.0, 200.0}, {100, 50}, {320, 200}},
        {"far right", {1e308, 50.0, std::nullopt, std::nullopt}, {1600, 50}, {320, 200}},
        {"far up and left", {-1e308, -1e308, std::nullopt, std::nullopt}, {-1280, 0}, {320, 200}},
        {"on the left monitor", {-700.0, 900.0, std::nullopt, std::nullopt}, {-700, 824}, {320, 200}},
        {"larger than its monitor", {-700.0, 10.0, 30000.0, 30000.0}, {-1280, 0}, {1280, 1024}},
        {"huge on the primary", {10.0, 10.0, 30000.0, 30000.0}, {0, 0}, {1920, 1080}},
    };
    for (const auto& c : cases) {
        // Each case starts from (0, 0) at 320 x 200, so no result carries over from the previous
        // case.
        services.toolbar.place_from_view({0.0, 0.0, 320.0, 200.0});
        services.toolbar.place_from_view(c.placement);
        // Traced: far right gives 1920 - 320 = 1600, with no margin on this path. A y of 900 on
        // the 1024-high left monitor becomes 1024 - 200 = 824. Oversized windows are cut to their
        // monitor and moved to its origin.
        EXPECT_EQ(toolbar().position, c.position) << c.name;
        EXPECT_EQ(toolbar().size, c.size) << c.name;
    }
}

}  // namespace
