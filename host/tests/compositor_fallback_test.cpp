/*
 * Checks how the overlay behaves when no compositing manager is running: before the overlay is
 * shown for drawing, the screen area it covers is captured and set as its backdrop, so the overlay
 * shows a still picture rather than a window that cannot be seen through. The fixture records a
 * trace of window operations, the log, the emitted events and each window's state. Tests switch
 * modes, start or stop the compositor and advance a simulated loop, then check the order of trace
 * lines and the final state. A parameterised table runs step sequences and checks the end state
 * and that it stays the same ten seconds later.
 */
#include <gmock/gmock.h>

#include "overlay_fixture.hpp"

using namespace quillet;
using namespace std::chrono_literals;

namespace {

// count_logs compares whole lines, so this text, including its "warn: " prefix, must match the
// logged line exactly.
const std::string kWarning = "warn: No compositing manager is running; the overlay shows a still picture of the screen";

class CompositorFallbackTest : public test_support::OverlayFixture {
protected:
    // Counts exact whole-line matches, not substrings, so a test can tell that a line came exactly
    // once.
    long count_logs(const std::string& line) const {
        auto all = logs.lines();
        return std::count(all.begin(), all.end(), line);
    }
    // Matches on the event name only; the payload is ignored.
    long count_events(const std::string& name) const {
        auto all = events.events();
        return std::count_if(all.begin(), all.end(), [&](const RecordedEvent& e) { return e.event == name; });
    }
    // Every screen capture happens while the overlay is off the screen, so the picture shows the desktop.
    void expect_captures_only_while_overlay_hidden() const {
        // Replays the trace in order, tracking only the show and hide lines of the overlay and
        // starting from hidden.
        bool shown = false;
        for (const auto& line : trace.lines()) {
            if (line == "show overlay") shown = true;
            if (line == "hide overlay") shown = false;
            // Any capture line counts, whatever area it names.
            if (line.starts_with("capture ")) {
                EXPECT_FALSE(shown) << line << " while the overlay was shown";
            }
        }
    }
};

TEST_F(CompositorFallbackTest, WithoutACompositorDrawingShowsAPictureTakenJustBeforeTheOverlayMaps) {
    compositor.set_running(false);
    // Clearing after the compositor change leaves only the lines that the toggle itself produced.
    trace.clear();
    modes.toggle_drawing();
    // The area is the overlay's own, 1920x1079; index_of gives a negative value when the line is
    // absent, and the assert then stops the test before the offset checks use it.
    auto capture = trace.index_of("capture 0,0 1920x1079");
    ASSERT_GE(capture, 0) << "the overlay's own area, one row short of the monitor";
    // capture + 1 requires the backdrop to be set by the very next traced operation.
    EXPECT_EQ(trace.index_of("set_backdrop overlay 1920x1079"), capture + 1);
    EXPECT_LT(capture, trace.index_of("show overlay"));
    EXPECT_EQ(overlay().backdrop, (PhysicalSize{1920, 1079}));
    EXPECT_TRUE(overlay().visible);
    EXPECT_TRUE(logs.contains(kWarning));
    // The views get the notice with a null payload.
    EXPECT_TRUE(trace.contains("emit compositor-missing null"));
}

// The compositor is left running here, so drawing, click-through and drawing again must never
// capture.
TEST_F(CompositorFallbackTest, WithACompositorThereIsNoPictureAndNoWarning) {
    modes.toggle_drawing();
    modes.toggle_penetration();
    modes.toggle_penetration();
    EXPECT_FALSE(overlay().backdrop);
    EXPECT_FALSE(trace.contains("capture 0,0 1920x1079"));
    EXPECT_EQ(count_logs(kWarning), 0);
    EXPECT_EQ(count_events("compositor-missing"), 0);
}

// Drawing, click-through and back, exit, a start, drawing with a compositor and a second stop all
// run; the warning and the event are still counted once, while both start and stop are logged as
// info.
TEST_F(CompositorFallbackTest, TheWarningAndTheNoticeComeOnceWhateverHappensLater) {
    compositor.set_running(false);
    modes.toggle_drawing();
    modes.toggle_penetration();
    modes.toggle_penetration();
    modes.exit_drawing();
    compositor.set_running(true);
    modes.toggle_drawing();
    compositor.set_running(false);
    // Lets any pending timers fire before counting.
    loop.advance(1s);
    EXPECT_EQ(count_logs(kWarning), 1);
    EXPECT_EQ(count_events("compositor-missing"), 1);
    EXPECT_TRUE(logs.contains("info: Compositing manager started"));
    EXPECT_TRUE(logs.contains("info: Compositing manager stopped"));
}

TEST_F(CompositorFallbackTest, BackFromClickThroughTheOverlayGetsAFreshPictureBeforeItTakesThePointer) {
    compositor.set_running(false);
    modes.toggle_drawing();
    modes.toggle_penetration();
    // Without a compositor the overlay is hidden in click-through and its picture dropped, since a
    // still picture cannot be seen through.
    EXPECT_FALSE(overlay().visible) << "it cannot be see-through";
    EXPECT_FALSE(overlay().backdrop);
    trace.clear();
    modes.toggle_penetration();
    auto lines = trace.lines();
    // Only the first five lines are checked: capture and backdrop come before the show, and the
    // overlay takes cursor events and stays on top only once it is shown with the picture.
    EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 5),
                ::testing::ElementsAre("capture 0,0 1920x1079", "set_backdrop overlay 1920x1079", "show overlay",
                                       "set_ignore_cursor_events overlay false", "set_always_on_top overlay true"));
    EXPECT_TRUE(overlay().visible);
    EXPECT_TRUE(overlay().focused);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
}

// With the toolbar on screen the capture cannot happen at once: the toolbar is hidden, the loop
// waits kBackdropHideSettle, then the capture runs and both windows come back.
TEST_F(CompositorFallbackTest, AVisibleToolbarLeavesTheScreenForThePictureWhenClickThroughEnds) {
    set_config([](AppConfig& c) { c.general.toolbar_visibility = ToolbarVisibility::Always; });
    toolbar_view_drawn();
    compositor.set_running(false);
    modes.toggle_drawing();
    modes.toggle_penetration();
    EXPECT_TRUE(toolbar().visible) << "the toolbar stays usable in click-through";
    trace.clear();
    modes.toggle_penetration();
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    EXPECT_FALSE(toolbar().visible);
    // The overlay also stays hidden until the wait is over.
    EXPECT_FALSE(overlay().visible);
    loop.advance(kBackdropHideSettle);
    EXPECT_EQ(overlay().backdrop, (PhysicalSize{1920, 1079}));
    EXPECT_TRUE(overlay().visible);
    EXPECT_TRUE(overlay().focused);
    EXPECT_TRUE(toolbar().visible);
    EXPECT_LT(trace.index_of("hide toolbar"), trace.index_of("capture 0,0 1920x1079"));
    EXPECT_LT(trace.index_of("capture 0,0 1920x1079"), trace.index_of("show toolbar"));
    expect_captures_only_while_overlay_hidden();
}

// After the overlay is shown again from click-through, a focus loss within
// kBackdropFocusSuppression does not switch to click-through; a loss after that window does.
TEST_F(CompositorFallbackTest, TheOverlayShownAgainAfterClickThroughMayLoseTheFocusForAMoment) {
    compositor.set_running(false);
    modes.toggle_drawing();
    loop.advance(1s);
    modes.toggle_penetration();
    loop.advance(1s);
    modes.toggle_penetration();
    windows.fire("overlay", WindowEvent::FocusLost);
    loop.advance(kFocusLossDelay);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    loop.advance(kBackdropFocusSuppression);
    windows.fire("overlay", WindowEvent::FocusLost);
    loop.advance(kFocusLossDelay);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Penetration) << "a later focus loss counts again";
}

// A stop while drawing hides overlay and toolbar, waits kBackdropHideSettle so the desktop
// repaints, captures, then shows and raises both again.
TEST_F(CompositorFallbackTest, ACompositorStoppingWhileDrawingHidesTheOverlayAndToolbarForTheNewPicture) {
    set_config([](AppConfig& c) { c.general.toolbar_visibility = ToolbarVisibility::Always; });
    toolbar_view_drawn();
    modes.toggle_drawing();
    loop.advance(5s);  // past the start suppression and the geometry refresh
    trace.clear();
    compositor.set_running(false);
    EXPECT_FALSE(overlay().visible);
    EXPECT_FALSE(toolbar().visible);
    // Hiding takes the focus away; that does not switch to click-through.
    windows.fire("overlay", WindowEvent::FocusLost);
    // One millisecond short of the settle time there is still no capture; the next millisecond
    // brings it.
    loop.advance(kBackdropHideSettle - 1ms);
    EXPECT_FALSE(trace.contains("capture 0,0 1920x1079")) << "the desktop needs time to repaint";
    loop.advance(1ms);
    EXPECT_EQ(overlay().backdrop, (PhysicalSize{1920, 1079}));
    EXPECT_TRUE(overlay().visible);
    EXPECT_TRUE(overlay().focused);
    EXPECT_TRUE(toolbar().visible);
    // The overlay is raised first so the toolbar ends up above it.
    EXPECT_LT(trace.index_of("raise_topmost overlay"), trace.index_of("raise_topmost toolbar"));
    // Runs past the delay for the focus loss fired above; the mode must still be drawing.
    loop.advance(1s);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    expect_captures_only_while_overlay_hidden();
}

TEST_F(CompositorFallbackTest, AFailedCaptureIsLoggedAndTheOverlayStillShows) {
    compositor.set_running(false);
    // The error text is appended to a fixed warning, giving the logged line checked below.
    screen.error = "XGetImage failed";
    modes.toggle_drawing();
    EXPECT_TRUE(logs.contains("warn: Failed to take the overlay's backdrop: XGetImage failed"));
    EXPECT_FALSE(overlay().backdrop);
    EXPECT_TRUE(overlay().visible);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
}

// Declared early so Step can take the fixture by reference before the class is defined.
class CompositorScenarios;
using Step = std::function<void(CompositorScenarios&)>;

// One table row: name becomes the test's suffix, steps run in order after the compositor is set to
// compositor_at_start, and the last three fields are the expected end state.
struct Scenario {
    const char* name;
    bool compositor_at_start;
    std::vector<Step> steps;
    OverlayMode mode;
    bool overlay_visible;
    bool backdrop;
};

// The steps are static functions so each table row can list them as plain function pointers held
// in Step.
class CompositorScenarios : public CompositorFallbackTest, public ::testing::WithParamInterface<Scenario> {
public:
    static void draw(CompositorScenarios& f) { f.services.modes.toggle_drawing(); }
    static void click(CompositorScenarios& f) { f.services.modes.toggle_penetration(); }
    static void leave(CompositorScenarios& f) { f.services.modes.exit_drawing(); }
    static void starts(CompositorScenarios& f) { f.compositor.set_running(true); }
    static void stops(CompositorScenarios& f) { f.compositor.set_running(false); }
    // Waits exactly the settle time, long enough for a pending capture to run.
    static void settle(CompositorScenarios& f) { f.loop.advance(kBackdropHideSettle); }
};

// The overlay never shows black: shown with a picture only without a compositor,
// hidden in click-through without one, and a picture only while drawing.
TEST_P(CompositorScenarios, EndState) {
    const auto& s = GetParam();
    // Set before clearing the trace, so lines caused by this setup are not replayed by the capture
    // check.
    compositor.set_running(s.compositor_at_start);
    trace.clear();
    for (const auto& step : s.steps) step(*this);
    EXPECT_EQ(state.overlay_mode(), s.mode);
    EXPECT_EQ(overlay().visible, s.overlay_visible);
    EXPECT_EQ(overlay().backdrop.has_value(), s.backdrop);
    // The overlay ignores the cursor in every mode but Drawing, Hidden included.
    EXPECT_EQ(overlay().ignore_cursor, s.mode != OverlayMode::Drawing);
    if (s.mode == OverlayMode::Drawing && s.overlay_visible) {
        EXPECT_TRUE(overlay().focused);
    }
    // Ten more seconds let any pending timer run; the visibility must not change.
    loop.advance(10s);
    EXPECT_EQ(overlay().visible, s.overlay_visible) << "nothing pending changes it later";
    expect_captures_only_while_overlay_hidden();
}

using S = CompositorScenarios;
using enum OverlayMode;

// For example StopsInClickThroughThenDrawing: the compositor stops in click-through, which hides
// the overlay; the second click returns to drawing, which captures, so the row expects Drawing,
// shown, with a backdrop. The lambda turns each row's name into the test name, so names must be
// unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, CompositorScenarios,
    ::testing::Values(
        Scenario{"DrawingWithout", false, {S::draw}, Drawing, true, true}, Scenario{"DrawingWith", true, {S::draw}, Drawing, true, false},
        Scenario{"ClickThroughWithout", false, {S::draw, S::click}, Penetration, false, false},
        Scenario{"ClickThroughWith", true, {S::draw, S::click}, Penetration, true, false},
        Scenario{"BackToDrawingWithout", false, {S::draw, S::click, S::click}, Drawing, true, true},
        Scenario{"ExitWithout", false, {S::draw, S::leave}, Hidden, false, false},
        Scenario{"ExitFromClickThroughWithout", false, {S::draw, S::click, S::leave}, Hidden, false, false},
        Scenario{"StartsWhileDrawing", false, {S::draw, S::starts}, Drawing, true, false},
        Scenario{"StopsWhileDrawing", true, {S::draw, S::stops, S::settle}, Drawing, true, true},
        Scenario{"StopsAndStartsBeforeThePicture", true, {S::draw, S::stops, S::starts}, Drawing, true, false},
        Scenario{"StopsInClickThrough", true, {S::draw, S::click, S::stops}, Penetration, false, false},
        Scenario{"StartsInClickThrough", false, {S::draw, S::click, S::starts}, Penetration, true, false},
        Scenario{"StopsInClickThroughThenDrawing", true, {S::draw, S::click, S::stops, S::click}, Drawing, true, true},
        Scenario{"StopsWhileHidden", true, {S::stops, S::draw}, Drawing, true, true},
        Scenario{"StartsWhileHidden", false, {S::starts, S::draw}, Drawing, true, false},
        Scenario{"ExitBeforeThePicture", true, {S::draw, S::stops, S::leave, S::settle}, Hidden, false, false},
        Scenario{"ClickThroughBeforeThePicture", true, {S::draw, S::stops, S::click, S::settle}, Penetration, false, false},
        Scenario{"ClickThroughAndBackBeforeThePicture", true, {S::draw, S::stops, S::click, S::click, S::settle}, Drawing, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
