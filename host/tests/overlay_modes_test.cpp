/*
 * Drives the overlay's modes (hidden, drawing and click-through, called Penetration) through
 * OverlayModes calls and through events fired on the fake windows. Each test then reads the
 * results off the fake platform: window flags, the cursor clip, the shared trace of platform
 * calls, emitted events, captured logs and AppState. The fixture clears the trace after start-up,
 * so trace checks see only calls made by the test body. Timers run only when FakeEventLoop is
 * advanced, which lets delays, suppression windows and refresh passes be pinned to exact
 * milliseconds. Three parameterised tables cover mode transitions, focus loss and toggles made
 * before the overlay view has started.
 */
#include <algorithm>
#include <functional>
#include <gmock/gmock.h>

#include "overlay_fixture.hpp"

using namespace quillet;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Adds nothing to the fixture, so every test here starts with the view started, the overlay hidden
// and the trace empty.
class OverlayModesTest : public test_support::OverlayFixture {};

TEST_F(OverlayModesTest, StartUpPlacesTheHiddenOverlayClickThroughOnTheCursorMonitor) {
    EXPECT_EQ(overlay().position, (PhysicalPoint{0, 0}));
    // The height is the monitor's 1080 less one row, while confinement later uses the full
    // monitor; the same one-row-short size appears for the left monitor.
    EXPECT_EQ(overlay().size, (PhysicalSize{1920, 1079}));
    EXPECT_TRUE(overlay().ignore_cursor);
    EXPECT_FALSE(overlay().visible);
    // Checked as at least one, so applying transparency more than once during start-up also
    // passes.
    EXPECT_GE(overlay().transparent_background, 1);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden);
}

TEST_F(OverlayModesTest, DrawingStartShowsThePreparedOverlayAndAnnouncesItLast) {
    modes.toggle_drawing();

    // Calls that must come before others; what else runs in between is free.
    const std::pair<std::string, std::string> orderings[] = {
        // Seen only once it is on the cursor monitor, see-through and without the old drawing.
        {"place_topmost overlay 0,0 1920x1079", "show overlay"},
        {"set_transparent_background overlay", "show overlay"},
        {"emit clear-drawing null", "show overlay"},
        // Showing takes a while on a busy machine: a stroke begun meanwhile is caught for the overlay.
        {"catch_pointer_for overlay", "show overlay"},
        // X refuses to focus or confine the pointer to a window that is not mapped.
        {"show overlay", "focus overlay"},
        {"show overlay", "confine 0,0,1920,1080"},
        // The views measure the window once it is shown.
        {"show overlay", "emit overlay-geometry-changed null"},
        // The toolbar, made on the first start, leaves the focus to the overlay.
        {"create toolbar", "focus overlay"},
        {"hide toolbar", "focus overlay"},
        // The views hear of drawing mode once the overlay takes input, the focus and the pointer.
        {"set_ignore_cursor_events overlay false", "emit overlay-mode-changed \"drawing\""},
        {"focus overlay", "emit overlay-mode-changed \"drawing\""},
        {"confine 0,0,1920,1080", "emit overlay-mode-changed \"drawing\""},
        {"emit overlay-geometry-changed null", "emit overlay-mode-changed \"drawing\""},
    };
    // index_of gives a line's position in the trace; the GE check makes a first call that never
    // happened fail on its own, instead of leaning on the ordering comparison.
    for (const auto& [first, then] : orderings) {
        auto before = trace.index_of(first);
        auto after = trace.index_of(then);
        EXPECT_GE(before, 0) << first;
        EXPECT_LT(before, after) << first << " before " << then;
    }
    ASSERT_FALSE(trace.lines().empty());
    // The announcement must be the very last platform call of the start, not merely after the
    // listed ones; the ASSERT keeps back() off an empty trace.
    EXPECT_EQ(trace.lines().back(), "emit overlay-mode-changed \"drawing\"");
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    EXPECT_TRUE(overlay().visible);
    EXPECT_TRUE(overlay().focused);
    EXPECT_FALSE(overlay().ignore_cursor);
    EXPECT_TRUE(logs.contains("info: Drawing mode activated"));
}

TEST_F(OverlayModesTest, SecondMonitorLeftOfThePrimaryGetsTheOverlayAndTheConfinement) {
    cursor_on_left_monitor();
    modes.toggle_drawing();
    EXPECT_EQ(overlay().position, (PhysicalPoint{-1280, 0}));
    EXPECT_EQ(overlay().size, (PhysicalSize{1280, 1023}));
    // The full monitor, not the overlay's height - 1: left -1280, top 0, right 0, bottom 1024.
    EXPECT_TRUE(trace.contains("confine -1280,0,0,1024"));
    // clip.confined keeps the same area as origin and size, so the trace's right edge of 0 is
    // -1280 + 1280.
    EXPECT_EQ(clip.confined, (PhysicalRect{-1280, 0, 1280, 1024}));
}

TEST_F(OverlayModesTest, PlacementFallsBackToThePrimaryMonitorOrKeepsTheWindow) {
    screens.monitor_list.push_back({{1920, 0, 1280, 1024}, false, 1.0});
    // With no cursor reading, the overlay goes to the primary monitor at 0,0, although a second
    // monitor lies to its right.
    screens.cursor.reset();
    services.overlay.place_on_cursor_monitor();
    EXPECT_EQ(overlay().position, (PhysicalPoint{0, 0}));

    overlay().position = PhysicalPoint{5, 5};
    screens.monitor_list.clear();
    trace.clear();
    services.overlay.place_on_cursor_monitor();
    EXPECT_EQ(overlay().position, (PhysicalPoint{5, 5}));
    // With no monitors at all the window keeps its position, and only the click-through and
    // transparency settings are traced, so placement alone is skipped.
    EXPECT_THAT(trace.lines(), ElementsAre("set_ignore_cursor_events overlay true", "set_transparent_background overlay"));
}

// One row less than a 1-row monitor would be 0; the expected size shows the height is kept at one
// row.
TEST_F(OverlayModesTest, MonitorOneRowHighGivesAnOverlayOneRowHigh) {
    screens.monitor_list = {{{0, 0, 1920, 1}, true, 1.0}};
    screens.cursor = PhysicalPoint{0, 0};
    modes.toggle_drawing();
    EXPECT_EQ(overlay().size, (PhysicalSize{1920, 1}));
}

TEST_F(OverlayModesTest, ConfinementFollowsTheOverlayCentreElseTheCursor) {
    cursor_on_left_monitor();
    services.overlay.place_on_cursor_monitor();
    screens.cursor = PhysicalPoint{100, 100};
    // The cursor is now on the primary monitor, yet the answer is the left monitor the overlay was
    // placed on, so the overlay's centre wins over the cursor.
    EXPECT_EQ(services.overlay.confinement_monitor(), (PhysicalRect{-1280, 0, 1280, 1024}));
    overlay().queries_fail = true;
    // With window queries failing, the cursor's monitor is used: 100,100 lies on the primary.
    EXPECT_EQ(services.overlay.confinement_monitor(), (PhysicalRect{0, 0, 1920, 1080}));
    screens.cursor.reset();
    // With neither the window nor a cursor to go by, no monitor is found and the result is empty.
    EXPECT_FALSE(services.overlay.confinement_monitor());
}

TEST_F(OverlayModesTest, PreserveDrawingsKeepsTheDrawingAtStart) {
    set_config([](AppConfig& c) { c.general.preserve_drawings = true; });
    modes.toggle_drawing();
    // With preserve_drawings on, the start sends no clear-drawing, so the previous strokes stay
    // for the view.
    EXPECT_FALSE(trace.contains("emit clear-drawing null"));
}

TEST_F(OverlayModesTest, ClearDrawingComesBeforeTheOverlayIsShown) {
    modes.toggle_drawing();
    EXPECT_LT(trace.index_of("emit clear-drawing null"), trace.index_of("show overlay"));
}

TEST_F(OverlayModesTest, AlwaysVisibleToolbarIsShownAndRaisedAboveTheOverlay) {
    set_config([](AppConfig& c) { c.general.toolbar_visibility = ToolbarVisibility::Always; });
    toolbar_view_drawn();
    modes.toggle_drawing();
    EXPECT_TRUE(toolbar().visible);
    EXPECT_TRUE(toolbar().topmost);
    EXPECT_FALSE(toolbar().ignore_cursor);
    auto overlay_raise = trace.index_of("raise_topmost overlay");
    auto toolbar_raise = trace.index_of("raise_topmost toolbar");
    ASSERT_GE(overlay_raise, 0);
    // The overlay is raised before the toolbar, so the toolbar ends up stacked above it among the
    // topmost windows.
    EXPECT_LT(overlay_raise, toolbar_raise);
}

TEST_F(OverlayModesTest, GeometryRefreshRunsFivePassesAndIsNotCancelledByExit) {
    modes.toggle_drawing();
    // The start time is taken before exit_drawing; the passes scheduled by the start must still
    // all fire after the exit.
    auto start = loop.now();
    modes.exit_drawing();
    auto geometry_events = [&] {
        auto names = event_names();
        return std::count(names.begin(), names.end(), "overlay-geometry-changed null");
    };
    // One at the start, then passes at about 50, 200, 700, 1700 and 3700 ms.
    struct Step {
        std::chrono::milliseconds at;
        long events;
    };
    // The pairs at 49/50, 199/200 and 3699/3700 ms pin each pass to its exact millisecond; the
    // count starts at 1 for the emit made during the start and stays at 6 through 60 s.
    for (auto step : {Step{0ms, 1}, Step{49ms, 1}, Step{50ms, 2}, Step{199ms, 2}, Step{200ms, 3}, Step{700ms, 4}, Step{1700ms, 5},
                      Step{3699ms, 5}, Step{3700ms, 6}, Step{60000ms, 6}}) {
        // Steps are offsets from start, so the loop is advanced by what remains to reach each one;
        // duration_cast turns the clock difference back into milliseconds.
        loop.advance(std::chrono::duration_cast<std::chrono::milliseconds>(start + step.at - loop.now()));
        EXPECT_EQ(geometry_events(), step.events) << "at " << step.at.count() << " ms";
    }
    // After the fifth pass no timer is left on the loop.
    EXPECT_EQ(loop.pending(), 0u);
}

TEST_F(OverlayModesTest, ExitFromClickThroughHidesBothWindowsClearsWhiteboardAndFreesTheCursor) {
    set_config([](AppConfig& c) { c.general.toolbar_visibility = ToolbarVisibility::Always; });
    modes.toggle_drawing();
    modes.enter_penetration();
    modes.set_whiteboard(true);
    // Clearing here leaves only the exit's own calls for the exact sequence below.
    trace.clear();
    modes.exit_drawing();
    // The caught pointer and the clip are let go before the overlay turns click-through and hides,
    // and the announcement comes last.
    EXPECT_THAT(trace.lines(), ElementsAre("release_caught_pointer", "release cursor", "set_ignore_cursor_events overlay true",
                                           "hide overlay", "hide toolbar", "emit overlay-mode-changed \"hidden\""));
    EXPECT_FALSE(state.whiteboard());
    EXPECT_FALSE(overlay().visible);
    EXPECT_FALSE(toolbar().visible);
    EXPECT_FALSE(clip.confined);
    // Unlike entering click-through, a full exit also drops the remembered confinement rect.
    EXPECT_FALSE(services.confinement.record());
}

TEST_F(OverlayModesTest, ClickThroughReleasesTheCursorButKeepsTheRecordForTheWayBack) {
    modes.toggle_drawing();
    trace.clear();
    modes.toggle_penetration();
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Penetration);
    EXPECT_TRUE(overlay().ignore_cursor);
    EXPECT_FALSE(clip.confined);
    // The rect stays recorded after the clip is released, and it is the rect the toggle back
    // confines to again.
    EXPECT_EQ(services.confinement.record(), (PhysicalRect{0, 0, 1920, 1080}));

    modes.toggle_penetration();
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    EXPECT_FALSE(overlay().ignore_cursor);
    EXPECT_TRUE(overlay().focused);
    EXPECT_EQ(clip.confined, (PhysicalRect{0, 0, 1920, 1080}));
    EXPECT_THAT(event_names(), ::testing::IsSupersetOf({"overlay-mode-changed \"penetration\"", "overlay-mode-changed \"drawing\""}));
}

// One row of the transition table: the starting mode and whiteboard flag, the call to make, and
// the mode expected after it; name becomes the test's suffix.
struct Transition {
    const char* name;
    OverlayMode from;
    bool whiteboard;
    std::function<void(OverlayModes&)> trigger;
    OverlayMode to;
};

class ModeTransitions : public test_support::OverlayFixture, public ::testing::WithParamInterface<Transition> {};

// Every trigger not listed for a mode leaves it unchanged and announces nothing.
TEST_P(ModeTransitions, ChangeOrStayWithoutAnnouncing) {
    const auto& t = GetParam();
    // Drawing is reached by one toggle and click-through by a further enter_penetration;
    // whiteboard is set last so it cannot block the setup.
    if (t.from != OverlayMode::Hidden) modes.toggle_drawing();
    if (t.from == OverlayMode::Penetration) modes.enter_penetration();
    modes.set_whiteboard(t.whiteboard);
    // Any event emitted by the trigger counts as an announcement, so a no-op must emit nothing at
    // all, not just no mode change.
    auto before = events.events().size();
    t.trigger(modes);
    EXPECT_EQ(state.overlay_mode(), t.to);
    auto announced = events.events().size() > before;
    EXPECT_EQ(announced, t.from != t.to) << "a change is announced, no change is not";
}

// Triggers shared by the table rows below.
const auto kEnter = [](OverlayModes& m) { m.enter_penetration(); };
const auto kExit = [](OverlayModes& m) { m.exit_penetration(); };
const auto kToggle = [](OverlayModes& m) { m.toggle_penetration(); };
const auto kExitDrawing = [](OverlayModes& m) { m.exit_drawing(); };
const auto kToggleDrawing = [](OverlayModes& m) { m.toggle_drawing(); };

// With whiteboard on, entering or toggling click-through leaves drawing unchanged, but
// exit_drawing still hides; every click-through call while hidden, and exit_penetration while
// drawing, changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ModeTransitions,
    ::testing::Values(Transition{"HiddenToggleDrawing", OverlayMode::Hidden, false, kToggleDrawing, OverlayMode::Drawing},
                      Transition{"HiddenEnter", OverlayMode::Hidden, false, kEnter, OverlayMode::Hidden},
                      Transition{"HiddenExit", OverlayMode::Hidden, false, kExit, OverlayMode::Hidden},
                      Transition{"HiddenToggle", OverlayMode::Hidden, false, kToggle, OverlayMode::Hidden},
                      Transition{"HiddenExitDrawing", OverlayMode::Hidden, false, kExitDrawing, OverlayMode::Hidden},
                      Transition{"DrawingEnter", OverlayMode::Drawing, false, kEnter, OverlayMode::Penetration},
                      Transition{"DrawingExit", OverlayMode::Drawing, false, kExit, OverlayMode::Drawing},
                      Transition{"DrawingToggle", OverlayMode::Drawing, false, kToggle, OverlayMode::Penetration},
                      Transition{"DrawingToggleDrawing", OverlayMode::Drawing, false, kToggleDrawing, OverlayMode::Hidden},
                      Transition{"WhiteboardEnter", OverlayMode::Drawing, true, kEnter, OverlayMode::Drawing},
                      Transition{"WhiteboardToggle", OverlayMode::Drawing, true, kToggle, OverlayMode::Drawing},
                      Transition{"WhiteboardExitDrawing", OverlayMode::Drawing, true, kExitDrawing, OverlayMode::Hidden},
                      Transition{"PenetrationEnter", OverlayMode::Penetration, false, kEnter, OverlayMode::Penetration},
                      Transition{"PenetrationToggle", OverlayMode::Penetration, false, kToggle, OverlayMode::Drawing},
                      Transition{"PenetrationExit", OverlayMode::Penetration, false, kExit, OverlayMode::Drawing},
                      Transition{"PenetrationToggleDrawing", OverlayMode::Penetration, false, kToggleDrawing, OverlayMode::Hidden}),
    [](const auto& info) { return std::string(info.param.name); });

// A failing emit is logged for each event with its name and the error text and does not stop the
// start: clear-drawing, the geometry event and the mode announcement are all attempted.
TEST_F(OverlayModesTest, EmitFailuresAreLoggedAndTheModeStillChanges) {
    events.fail_with("view gone");
    modes.toggle_drawing();
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    EXPECT_TRUE(logs.contains("warn: Failed to emit overlay-mode-changed: view gone"));
    EXPECT_TRUE(logs.contains("warn: Failed to emit clear-drawing: view gone"));
    EXPECT_TRUE(logs.contains("warn: Failed to emit overlay-geometry-changed: view gone"));
}

TEST_F(OverlayModesTest, RefusedConfinementIsLoggedAndRetriedWhenClickThroughEnds) {
    clip.refuse = "pointer already grabbed";
    modes.toggle_drawing();
    // The warning prints the monitor as origin then size.
    EXPECT_TRUE(logs.contains("warn: ClipCursor failed for monitor 0,0, 1920x1080"));
    EXPECT_FALSE(clip.confined);
    clip.refuse.reset();
    // Entering and leaving click-through retries confinement from the kept record, which now
    // succeeds.
    modes.enter_penetration();
    modes.exit_penetration();
    EXPECT_EQ(clip.confined, (PhysicalRect{0, 0, 1920, 1080}));
}

TEST_F(OverlayModesTest, ConfinementRefusedForTheSameReasonIsWarnedOnceUntilItWorks) {
    auto warnings = [&] {
        auto lines = logs.lines();
        return std::count(lines.begin(), lines.end(), "warn: ClipCursor failed for monitor 0,0, 1920x1080");
    };
    clip.refuse = "XWayland cannot confine the pointer";
    // Each pair of toggles starts and exits drawing, so confinement is refused three times for the
    // same reason.
    for (int i = 0; i < 3; ++i) {
        modes.toggle_drawing();
        modes.toggle_drawing();
    }
    EXPECT_EQ(warnings(), 1);
    // A different reason counts as new and warns again.
    clip.refuse = "pointer already grabbed";
    modes.toggle_drawing();
    modes.toggle_drawing();
    EXPECT_EQ(warnings(), 2);
    clip.refuse.reset();
    // A confinement that works forgets the last reason.
    modes.toggle_drawing();
    modes.toggle_drawing();
    clip.refuse = "pointer already grabbed";
    modes.toggle_drawing();
    EXPECT_EQ(warnings(), 3) << "a refusal after a confinement that worked is news again";
}

TEST_F(OverlayModesTest, MissingOverlayWindowStillChangesAndAnnouncesTheMode) {
    windows.windows.erase("overlay");
    modes.toggle_drawing();
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    EXPECT_THAT(event_names(), ::testing::Contains("overlay-mode-changed \"drawing\""));
    // Without the window its preparation, including clearing the drawing, is skipped, yet the mode
    // still changes and is announced.
    EXPECT_FALSE(trace.contains("emit clear-drawing null"));
}

// One focus-loss case: when the overlay loses focus after the start, whether the toolbar holds the
// focus, whether whiteboard is on, and an optional suppress call during the delay.
struct FocusLossCase {
    const char* name;
    std::chrono::milliseconds after_start;  // when the focus goes
    bool toolbar_focused;
    bool whiteboard;
    std::optional<std::chrono::milliseconds> suppress_during_delay;  // a toolbar press within the 120 ms
    OverlayMode expected;
};

class FocusLoss : public test_support::OverlayFixture, public ::testing::WithParamInterface<FocusLossCase> {};

TEST_P(FocusLoss, SwitchesToClickThroughOnlyWhenNothingHoldsItBack) {
    const auto& c = GetParam();
    modes.toggle_drawing();
    modes.set_whiteboard(c.whiteboard);
    if (c.toolbar_focused) {
        services.toolbar.synchronise(true);
        windows.focus("toolbar");
    }
    // The focus goes after_start after drawing began; 600 ms is the first moment a loss can act,
    // while 599 ms still falls inside the start window.
    loop.advance(c.after_start);
    windows.fire("overlay", WindowEvent::FocusLost);
    loop.advance(100ms);
    // suppress sets its deadline from now, so 1200 ms holds past the decision 20 ms later, while 0
    // ms has already passed by then and holds nothing.
    if (c.suppress_during_delay) modes.suppress(static_cast<uint64_t>(c.suppress_during_delay->count()));
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing) << "nothing happens before the delay";
    // The switch is decided 120 ms after the loss: nothing at 100 ms, the result at 120 ms.
    loop.advance(20ms);
    EXPECT_EQ(state.overlay_mode(), c.expected);
    bool journaled = false;
    for (const auto& e : state.journal.entries())
        journaled |= e.message == "toggle penetration requested" && e.detail == nlohmann::json{{"reason", "focus-loss"}};
    // The request is journaled whenever the switch happens, and also when whiteboard blocks it
    // once the start window is over; toolbar focus, the start window and a live suppression stop
    // it before anything is journaled.
    EXPECT_EQ(journaled, c.expected == OverlayMode::Penetration || (c.whiteboard && c.after_start >= 600ms));
}

INSTANTIATE_TEST_SUITE_P(Table, FocusLoss,
                         ::testing::Values(FocusLossCase{"AfterTheStartSuppression", 600ms, false, false, {}, OverlayMode::Penetration},
                                           FocusLossCase{"WithinTheFirst600ms", 599ms, false, false, {}, OverlayMode::Drawing},
                                           FocusLossCase{"ToToolbar", 1s, true, false, {}, OverlayMode::Drawing},
                                           FocusLossCase{"WhiteboardOn", 1s, false, true, {}, OverlayMode::Drawing},
                                           FocusLossCase{"ToolbarPressDuringTheDelay", 1s, false, false, 1200ms, OverlayMode::Drawing},
                                           FocusLossCase{"ExpiredSuppression", 1s, false, false, 0ms, OverlayMode::Penetration}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlayModesTest, SuppressionDefaultsZeroAndHugeDurations) {
    modes.toggle_drawing();
    loop.advance(1s);
    auto now = loop.now();
    modes.suppress(800);
    // The deadline is now plus the milliseconds given.
    EXPECT_EQ(state.suppression_deadline(), now + 800ms);
    modes.suppress(0);
    EXPECT_EQ(state.suppression_deadline(), now);
    // UINT64_MAX milliseconds cannot be added to the clock; the deadline saturates at the largest
    // time point instead.
    modes.suppress(UINT64_MAX);
    EXPECT_EQ(state.suppression_deadline(), EventLoop::Clock::time_point::max());
    // With that deadline a focus loss is held back even an hour later.
    windows.fire("overlay", WindowEvent::FocusLost);
    loop.advance(1h);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
}

TEST_F(OverlayModesTest, ViewClickThroughSwitchOnlyWhileDrawing) {
    modes.set_overlay_ignore_cursor_events(false);
    EXPECT_TRUE(overlay().ignore_cursor) << "hidden: unchanged";
    modes.toggle_drawing();
    // In drawing the view may turn click-through on without the mode leaving Drawing.
    modes.set_overlay_ignore_cursor_events(true);
    EXPECT_TRUE(overlay().ignore_cursor);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    modes.enter_penetration();
    modes.set_overlay_ignore_cursor_events(false);
    EXPECT_TRUE(overlay().ignore_cursor) << "click-through: unchanged";
}

TEST_F(OverlayModesTest, AStrokeCaughtForTheOverlayIsLetGoWhenTheOverlayStopsTakingThePointer) {
    const std::pair<const char*, std::function<void(OverlayModes&)>> cases[] = {
        {"exit", [](OverlayModes& m) { m.exit_drawing(); }},
        {"click-through", [](OverlayModes& m) { m.enter_penetration(); }},
        {"the view's click-through switch", [](OverlayModes& m) { m.set_overlay_ignore_cursor_events(true); }},
    };
    for (const auto& [name, stop] : cases) {
        // Each case starts hidden and enters drawing; turning click-through off from the view
        // catches the pointer for the overlay, which each way of stopping must then let go.
        modes.exit_drawing();
        modes.toggle_drawing();
        modes.set_overlay_ignore_cursor_events(false);
        EXPECT_EQ(windows.pointer_caught_for, "overlay") << name;
        stop(modes);
        EXPECT_FALSE(windows.pointer_caught_for) << name;
    }
}

TEST_F(OverlayModesTest, ClosingTheOverlayWhileDrawingEndsDrawingAndFreesTheCursor) {
    modes.toggle_drawing();
    windows.fire("overlay", WindowEvent::CloseRequested);
    // The close request is handled as an exit and the window is only hidden, so the same window
    // can be shown again.
    EXPECT_FALSE(overlay().visible);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden);
    EXPECT_FALSE(clip.confined);
    // The next activation shows it again.
    modes.toggle_drawing();
    EXPECT_TRUE(overlay().visible);
}

TEST_F(OverlayModesTest, ClosingTheToolbarOnlyHidesIt) {
    set_config([](AppConfig& c) { c.general.toolbar_visibility = ToolbarVisibility::Always; });
    modes.toggle_drawing();
    windows.fire("toolbar", WindowEvent::CloseRequested);
    EXPECT_FALSE(toolbar().visible);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
}

// presses counts drawing toggles made before overlay_view_started: an odd count leaves one start
// pending, an even count none.
struct ViewStartCase {
    const char* name;
    int presses;  // drawing toggles while the overlay view is starting
    OverlayMode expected;
};

class OverlayViewStarting : public test_support::OverlayFixture, public ::testing::WithParamInterface<ViewStartCase> {
protected:
    // Builds the fixture without marking the overlay view started.
    OverlayViewStarting() : OverlayFixture(false) {}
};

TEST_P(OverlayViewStarting, DrawingTogglesWaitForTheOverlayView) {
    const auto& c = GetParam();
    for (int i = 0; i < c.presses; ++i) modes.toggle_drawing();
    // While a start waits, the pointer is already caught for the overlay; a second press that
    // cancels the wait lets it go again.
    EXPECT_EQ(windows.pointer_caught_for.has_value(), c.expected == OverlayMode::Drawing) << "a stroke begun while it waits";
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden);
    EXPECT_FALSE(overlay().visible) << "no overlay over the screen with no view to draw on it";
    EXPECT_TRUE(events.events().empty()) << "no announcement that no view would hear";
    // The pending start, if any, runs now.
    modes.overlay_view_started();
    EXPECT_EQ(state.overlay_mode(), c.expected);
    EXPECT_EQ(overlay().visible, c.expected == OverlayMode::Drawing);
    // From now on a toggle acts at once, and the view starting again changes nothing.
    modes.toggle_drawing();
    modes.overlay_view_started();
    // After the view has started, one more toggle flips the mode at once and the repeated start
    // notice replays nothing, so the mode ends opposite to expected.
    EXPECT_EQ(state.overlay_mode(), c.expected == OverlayMode::Drawing ? OverlayMode::Hidden : OverlayMode::Drawing);
}

INSTANTIATE_TEST_SUITE_P(Table, OverlayViewStarting,
                         ::testing::Values(ViewStartCase{"OnePressRunsOnceTheViewListens", 1, OverlayMode::Drawing},
                                           ViewStartCase{"ASecondPressCancelsIt", 2, OverlayMode::Hidden},
                                           ViewStartCase{"NoPress", 0, OverlayMode::Hidden}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlayModesTest, FocusGivenUpByAClosingWindowReturnsToTheOverlayOnlyWhileDrawing) {
    struct Case {
        const char* mode;
        void (OverlayModes::*enter)();
        bool overlay_focused;
    };
    // Each case enters its mode, moves the focus to the toolbar and fires FocusReleased there;
    // enter is null for drawing, which needs only the toggle, and exit_drawing returns to hidden
    // for the next case.
    for (auto [mode, enter, overlay_focused] :
         {Case{"drawing", nullptr, true}, Case{"click-through", &OverlayModes::enter_penetration, false},
          Case{"hidden", &OverlayModes::exit_drawing, false}}) {
        modes.toggle_drawing();
        if (enter) (modes.*enter)();
        // The colour dialog of the toolbar took the focus, then closed with it.
        windows.focus("toolbar");
        windows.fire("toolbar", WindowEvent::FocusReleased);
        EXPECT_EQ(overlay().focused, overlay_focused) << mode;
        modes.exit_drawing();
    }
}

TEST_F(OverlayModesTest, FocusAndScaleEventsReapplyTransparencyToTheOverlayOnly) {
    for (auto event : {WindowEvent::FocusGained, WindowEvent::ScaleChanged}) {
        trace.clear();
        // Both events on the overlay trace a single transparency call and nothing else; the same
        // events on any other window, here settings, trace nothing.
        windows.fire("overlay", event);
        EXPECT_THAT(trace.lines(), ElementsAre("set_transparent_background overlay"));
        trace.clear();
        windows.fire("settings", event);
        EXPECT_THAT(trace.lines(), IsEmpty());
    }
}

}  // namespace
