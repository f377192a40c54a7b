/*
 * Drives the overlay commands through a CommandCatalogue by name, with JSON argument text, and
 * checks the answer text together with the effect on the fixture's mode state, windows, screens
 * and trace. Each test starts from the fixture's initial state with every service command
 * registered, adjusts screens or modes as needed, then calls commands in order. Error answers are
 * compared as exact text, so their wording and the order of checks form part of what is tested.
 */
#include <gmock/gmock.h>

#include "overlay_fixture.hpp"

using namespace quillet;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

class OverlayCommandsTest : public test_support::OverlayFixture {
protected:
    // The services register into this test's own catalogue, so every test sees the full overlay
    // command set and nothing left over from another test.
    OverlayCommandsTest() { services.add_commands(catalogue); }

    // Every call is dispatched as coming from the window named "overlay"; the forwarded trace
    // lines carry that name.
    Result<Json> call(const std::string& name, const std::string& args = "{}") { return catalogue.dispatch("overlay", name, args); }
    // The answer as JSON text, or the error text.
    std::string answer(const std::string& name, const std::string& args = "{}") {
        auto r = call(name, args);
        // A command with no result dumps as the text "null", and an error gives its message, so
        // both kinds of answer are checked with one string comparison.
        return r ? r.value().dump() : r.error();
    }

    // A call and what it must answer and hand to the window (nullptr: nothing).
    struct ForwardCase {
        const char* args;
        const char* answer;  // nullptr: an error starting with `error_prefix`
        const char* traced;
    };
    void expect_forwarded(const char* command, std::initializer_list<ForwardCase> cases, const std::string& error_prefix = {}) {
        for (const auto& c : cases) {
            // The trace is cleared before each case so only that call's output is compared.
            trace.clear();
            auto got = answer(command, c.args);
            if (c.answer)
                EXPECT_EQ(got, c.answer) << c.args;
            else
                EXPECT_THAT(got, ::testing::StartsWith(error_prefix)) << c.args;
            // The whole trace list must match: one line for a forwarded call, none for a rejected
            // one, which shows that arguments are checked before anything is sent to the window.
            EXPECT_EQ(trace.lines(), c.traced ? std::vector<std::string>{c.traced} : std::vector<std::string>{}) << c.args;
        }
    }

    CommandCatalogue catalogue;
};

TEST_F(OverlayCommandsTest, ModeCommandsAnswerNullAndChangeTheMode) {
    modes.toggle_drawing();
    struct Step {
        const char* command;
        OverlayMode after;
    };
    // Starting in Drawing, the penetration commands switch between Penetration and Drawing;
    // exit_drawing goes to Hidden and may repeat; toggling penetration while Hidden leaves it
    // Hidden.
    for (auto s : {Step{"enter_penetration_mode", OverlayMode::Penetration}, Step{"exit_penetration_mode", OverlayMode::Drawing},
                   Step{"toggle_penetration_mode", OverlayMode::Penetration}, Step{"toggle_penetration_mode", OverlayMode::Drawing},
                   Step{"exit_drawing", OverlayMode::Hidden}, Step{"exit_drawing", OverlayMode::Hidden},
                   Step{"toggle_penetration_mode", OverlayMode::Hidden}}) {
        EXPECT_EQ(answer(s.command), "null") << s.command;
        EXPECT_EQ(state.overlay_mode(), s.after) << s.command;
    }
}

TEST_F(OverlayCommandsTest, ArgumentsAreDecodedBeforeAnythingRuns) {
    struct Case {
        const char* command;
        const char* args;
        const char* answer;
    };
    for (auto c : {
             // A key that is absent or null ("visible": null) counts as missing, and a present key
             // of the wrong type or range gets an "invalid args" message. 2^64 is one past the u64
             // range, so it is read as a floating-point number and rejected for its type.
             Case{"set_whiteboard_mode", "{}", "command set_whiteboard_mode missing required key active"},
             Case{"set_whiteboard_mode", R"({"active": 1})",
                  "invalid args `active` for command `set_whiteboard_mode`: invalid type: integer `1`, expected a boolean"},
             Case{"set_overlay_ignore_cursor_events", "{}", "command set_overlay_ignore_cursor_events missing required key ignore"},
             Case{"set_toolbar_visible", R"({"visible": null})", "command set_toolbar_visible missing required key visible"},
             Case{"set_toolbar_popup", R"({"x": 1})", "command set_toolbar_popup missing required key visible"},
             Case{"set_toolbar_popup", R"({"visible": true, "x": "5"})",
                  "invalid args `x` for command `set_toolbar_popup`: invalid type: string \"5\", expected f64"},
             Case{"suppress_penetration", R"({"durationMs": -5})",
                  "invalid args `durationMs` for command `suppress_penetration`: invalid value: integer `-5`, expected u64"},
             Case{"suppress_penetration", R"({"durationMs": 1.5})",
                  "invalid args `durationMs` for command `suppress_penetration`: invalid type: floating point `1.5`, expected u64"},
             Case{"suppress_penetration", R"({"durationMs": 18446744073709551616})",
                  "invalid args `durationMs` for command `suppress_penetration`: invalid type: floating point `1.8446744073709552e+19`, "
                  "expected u64"},
             Case{"save_shortcuts", "{}", "command save_shortcuts missing required key shortcuts"},
             Case{"copy_whiteboard", "{}", "command copy_whiteboard missing required key dataUrl"},
         }) {
        EXPECT_EQ(answer(c.command, c.args), c.answer) << c.command << " " << c.args;
    }
    // None of the rejected calls changed the mode, made the toolbar window or set a suppression
    // deadline.
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden);
    EXPECT_FALSE(windows.exists("toolbar"));
    EXPECT_FALSE(state.suppression_deadline());
}

TEST_F(OverlayCommandsTest, SuppressPenetrationDefaultsTo800ms) {
    for (const char* args : {"{}", R"({"durationMs": null})"}) {
        ASSERT_EQ(answer("suppress_penetration", args), "null");
        // An absent or null durationMs both mean 800 ms from the loop's current time.
        EXPECT_EQ(state.suppression_deadline(), loop.now() + 800ms) << args;
    }
    // The u64 maximum makes the deadline saturate at the clock's largest time point rather than
    // wrap around.
    answer("suppress_penetration", R"({"durationMs": 18446744073709551615})");
    EXPECT_EQ(state.suppression_deadline(), EventLoop::Clock::time_point::max());
}

TEST_F(OverlayCommandsTest, GeometryQueriesAnswerLogicalRecordsOrNull) {
    // The second monitor starts at physical x 1920 with scale 1.25, and the cursor is on it.
    screens.monitor_list = {{{0, 0, 1920, 1080}, true, 1.0}, {{1920, 0, 3840, 2160}, false, 1.25}};
    screens.cursor = PhysicalPoint{2500, 300};
    modes.toggle_drawing();
    // The bounds are those of the cursor's monitor divided by its scale: 1920/1.25 = 1536,
    // 3840/1.25 = 3072, 2160/1.25 = 1728.
    EXPECT_EQ(Json::parse(answer("get_overlay_monitor_logical_bounds")),
              (Json{{"left", 1536}, {"top", 0}, {"width", 3072}, {"height", 1728}}));
    EXPECT_EQ(Json::parse(answer("get_overlay_pointer_position")), (Json{{"x", 464}, {"y", 240}, {"screenX", 2500}, {"screenY", 300}}));

    // With no cursor the pointer query answers null, and with no overlay window the bounds query
    // does too, instead of an error.
    screens.cursor.reset();
    EXPECT_EQ(answer("get_overlay_pointer_position"), "null");
    windows.windows.erase("overlay");
    EXPECT_EQ(answer("get_overlay_monitor_logical_bounds"), "null");
}

TEST_F(OverlayCommandsTest, ScaleOneAndAHalfMonitorBounds) {
    // 3840/1.5 = 2560 and 2160/1.5 = 1440.
    screens.monitor_list = {{{0, 0, 3840, 2160}, true, 1.5}};
    modes.toggle_drawing();
    EXPECT_EQ(Json::parse(answer("get_overlay_monitor_logical_bounds")),
              (Json{{"left", 0}, {"top", 0}, {"width", 2560}, {"height", 1440}}));
}

TEST_F(OverlayCommandsTest, ToolbarCommands) {
    // Raising when no toolbar exists answers null and creates nothing, and the geometry query
    // answers null.
    EXPECT_EQ(answer("raise_toolbar"), "null");
    EXPECT_FALSE(windows.exists("toolbar")) << "raise creates nothing";
    EXPECT_EQ(answer("get_toolbar_window_geometry"), "null");
    modes.toggle_drawing();
    EXPECT_EQ(answer("set_toolbar_visible", R"({"visible": true})"), "null");
    EXPECT_FALSE(toolbar().visible) << "not shown before its view has drawn the panel";
    // Reporting the drawn panel's geometry is what makes the requested toolbar visible; 180.4 is
    // rounded to 180.
    EXPECT_EQ(answer("set_toolbar_window_geometry", R"({"width": 320, "height": 180.4})"), "null");
    EXPECT_TRUE(toolbar().visible);
    // x 600.4 rounds to 600, and the height read back below stays 180 after this call passed 200
    // without a width.
    EXPECT_EQ(answer("set_toolbar_window_geometry", R"({"x": 600.4, "y": 300, "height": 200})"), "null");
    EXPECT_EQ(Json::parse(answer("get_toolbar_window_geometry")),
              (Json{{"x", 600}, {"y", 300}, {"width", 320}, {"height", 180}, {"scale", 1.0}}));
    EXPECT_THAT(answer("set_toolbar_window_geometry", R"({"x": "5"})"), ::testing::StartsWith("invalid args `x`"));
    // A position of 5,5 is clamped to the 8-pixel margin, and a null height is accepted.
    EXPECT_EQ(answer("set_toolbar_popup", R"({"visible": true, "x": 5, "y": 5, "height": null})"), "null");
    EXPECT_EQ(toolbar().position, (PhysicalPoint{8, 8}));
    EXPECT_EQ(answer("set_toolbar_popup", R"({"visible": false})"), "null");
    EXPECT_FALSE(toolbar().visible);
}

TEST_F(OverlayCommandsTest, HostileNumbersGiveAClampedSafeResult) {
    // The view is marked as drawn first, so the popup shows at once without a geometry report.
    toolbar_view_drawn();
    modes.toggle_drawing();
    ASSERT_EQ(answer("set_toolbar_popup", R"({"visible": true, "x": -1e308, "y": 1e308, "height": 1e300})"), "null");
    EXPECT_EQ(toolbar().position, (PhysicalPoint{8, 8}));
    // Taken with popup_rect's one-row reduction, 1063 fits a 1080-high monitor as 1080 - 8 - 8 -
    // 1, which also leaves y only the top margin.
    EXPECT_EQ(toolbar().size, (PhysicalSize{320, 1063})) << "no taller than the monitor inside its margins";
    EXPECT_TRUE(toolbar().visible);
}

TEST_F(OverlayCommandsTest, WhiteboardAndClickThroughCommands) {
    modes.toggle_drawing();
    // With the whiteboard active, toggling penetration keeps the mode at Drawing.
    EXPECT_EQ(answer("set_whiteboard_mode", R"({"active": true})"), "null");
    EXPECT_TRUE(state.whiteboard());
    EXPECT_EQ(answer("toggle_penetration_mode"), "null");
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    EXPECT_EQ(answer("set_overlay_ignore_cursor_events", R"({"ignore": true})"), "null");
    EXPECT_TRUE(overlay().ignore_cursor);
}

TEST_F(OverlayCommandsTest, SaveShortcutsAnswersTheResultRecord) {
    // The failure record names the repeated shortcut and the one it duplicates, in this exact key
    // order. An empty binding is not reported as a failure.
    auto r = answer("save_shortcuts", R"({"shortcuts": {"toggleDrawing": "F8", "clearDrawing": "F8", "togglePenetration": ""}})");
    EXPECT_EQ(r, R"({"ok":false,"failed":[{"kind":"duplicate","shortcut":"clearDrawing","binding":"F8","duplicateOf":"toggleDrawing"}]})");
    r = answer("save_shortcuts", R"({"shortcuts": {"toggleDrawing": "F8", "clearDrawing": "F7", "togglePenetration": ""}})");
    EXPECT_EQ(Json::parse(r), (Json{{"ok", true}, {"failed", Json::array()}}));
}

TEST_F(OverlayCommandsTest, CopyCommandsAnswerNullOrTheirErrorText) {
    // A screen copy answers null when it works and its error text when the cursor position is
    // missing.
    EXPECT_EQ(answer("copy_screen"), "null");
    EXPECT_EQ(answer("copy_whiteboard", R"({"dataUrl": "abc"})"), "Invalid data URL");
    screens.cursor.reset();
    EXPECT_EQ(answer("copy_screen"), "Failed to get cursor position");
    // Only copy_screen is marked slow here; copy_whiteboard is not.
    EXPECT_TRUE(catalogue.is_slow("copy_screen")) << "a desktop asking the user first must not hold a quick command thread";
    EXPECT_FALSE(catalogue.is_slow("copy_whiteboard"));
}

TEST_F(OverlayCommandsTest, WindowCommandsAnswerNullWhenTheLoopHasEnded) {
    // Once the loop has ended, window commands answer null instead of failing.
    loop.ended = true;
    EXPECT_EQ(answer("exit_drawing"), "null");
    EXPECT_EQ(answer("get_overlay_monitor_logical_bounds"), "null");
}

}  // namespace

TEST_F(OverlayCommandsTest, LiveInkIsArmedWithAStyleAndDisarmedWithout) {
    // The trace lists colour, width, opacity, then the four smoothing values; opacity defaults to
    // 1 and the rest to 0. Ranges: opacity above 0 up to 1, inputStreamline from 0 to below 1,
    // minDistSq 0 to 10000, colour 1 to 64 characters, width above 0 up to 256. Colour and width
    // both absent or null turn the ink off; only one of them is an error.
    expect_forwarded(
        "set_live_ink",
        {
            ForwardCase{R"({"color": "#FF3B30", "width": 3})", "null", "live ink overlay #FF3B30 3 1 0 0 0 0"},
            ForwardCase{
                R"({"color": "#FF3B30", "width": 3, "inputStreamline": 0.35, "strokeStreamline": 0.1, "minDistSq": 6.4, "smoothing": 0.45})",
                "null", "live ink overlay #FF3B30 3 1 0.35 0.1 6.4 0.45"},
            ForwardCase{R"({"color": "#FFCC00", "width": 35, "opacity": 0.35})", "null", "live ink overlay #FFCC00 35 0.35 0 0 0 0"},
            ForwardCase{R"({"color": "#FFCC00", "width": 35, "opacity": 0})",
                        "invalid args `opacity` for command `set_live_ink`: invalid value: 0, expected above 0 and at most 1", nullptr},
            ForwardCase{R"({"color": "#FFCC00", "width": 35, "opacity": 1.5})",
                        "invalid args `opacity` for command `set_live_ink`: invalid value: 1.5, expected above 0 and at most 1", nullptr},
            ForwardCase{R"({"color": "#FF3B30", "width": 3, "inputStreamline": 1})",
                        "invalid args `inputStreamline` for command `set_live_ink`: invalid value: 1, expected at least 0 and below 1",
                        nullptr},
            ForwardCase{R"({"color": "#FF3B30", "width": 3, "minDistSq": -1})",
                        "invalid args `minDistSq` for command `set_live_ink`: invalid value: -1, expected 0 to 10000", nullptr},
            ForwardCase{"{}", "null", "live ink overlay off"},
            ForwardCase{R"({"color": null, "width": null})", "null", "live ink overlay off"},
            ForwardCase{R"({"color": "#000000"})", "invalid args for command `set_live_ink`: color and width go together", nullptr},
            ForwardCase{R"({"color": "", "width": 3})",
                        "invalid args `color` for command `set_live_ink`: invalid value: 0 characters, expected 1 to 64", nullptr},
            ForwardCase{R"({"color": "#000000", "width": 0})",
                        "invalid args `width` for command `set_live_ink`: invalid value: 0, expected above 0 and at most 256", nullptr},
            ForwardCase{R"({"color": "#000000", "width": 1e308})",
                        "invalid args `width` for command `set_live_ink`: invalid value: 1e+308, expected above 0 and at most 256",
                        nullptr},
        });
    trace.clear();
    // Clearing is a separate message from turning the ink off.
    EXPECT_EQ(answer("clear_live_ink"), "null");
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"live ink overlay clear"});
}

TEST_F(OverlayCommandsTest, LiveCursorIsHandedOverWithItsPictureAndTakenBackWithout) {
    // Base64 of a PNG's signature and header only: enough for the host, which reads the size and no more.
    expect_forwarded(
        "set_live_cursor",
        {
            ForwardCase{R"({"dataUrl": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAADAAAAAw", "hotX": 12, "hotY": 26, "scale": 1.5})",
                        "null", "live cursor overlay 24 bytes at 12,26 x1.5"},
            ForwardCase{R"({"dataUrl": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAgAAAAAB", "hotX": 0, "hotY": 0, "scale": 1})",
                        "null", "live cursor overlay 24 bytes at 0,0 x1"},
            ForwardCase{"{}", "null", "live cursor overlay off"},
            ForwardCase{R"({"dataUrl": "data:image/png;base64,iVBORw0=", "hotX": 12})",
                        "invalid args for command `set_live_cursor`: dataUrl, hotX, hotY and scale go together", nullptr},
            ForwardCase{R"({"dataUrl": "iVBORw0=", "hotX": 1, "hotY": 1, "scale": 1})",
                        "invalid args `dataUrl` for command `set_live_cursor`: invalid value: not a data URL", nullptr},
            ForwardCase{R"({"dataUrl": "data:,@@", "hotX": 1, "hotY": 1, "scale": 1})", nullptr, nullptr},
            ForwardCase{R"({"dataUrl": "data:image/png;base64,iVBORw0=", "hotX": 1, "hotY": 1, "scale": 1})",
                        "invalid args `dataUrl` for command `set_live_cursor`: invalid value: not a PNG picture", nullptr},
            ForwardCase{R"({"dataUrl": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAD6AAAA+g", "hotX": 1, "hotY": 1, "scale": 1})",
                        "invalid args `dataUrl` for command `set_live_cursor`: invalid value: a picture of 4000 x 4000 pixels, expected 1 "
                        "to 512 a side",
                        nullptr},
            ForwardCase{R"({"dataUrl": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAgEAAAAQ", "hotX": 1, "hotY": 1, "scale": 1})",
                        "invalid args `dataUrl` for command `set_live_cursor`: invalid value: a picture of 513 x 16 pixels, expected 1 to "
                        "512 a side",
                        nullptr},
            ForwardCase{R"({"dataUrl": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAADAAAAAw", "hotX": 1, "hotY": 1, "scale": 0})",
                        "invalid args `scale` for command `set_live_cursor`: invalid value: 0, expected 0.25 to 8", nullptr},
            ForwardCase{R"({"dataUrl": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAADAAAAAw", "hotX": 300, "hotY": 1, "scale": 1})",
                        "invalid args `hotX` for command `set_live_cursor`: invalid value: 300, expected 0 to 256", nullptr},
        },
        "invalid args `dataUrl` for command `set_live_cursor`: invalid value: ");
}

TEST_F(OverlayCommandsTest, LiveShapesAreHandedToTheCallersWindowWholeOrNotAtAll) {
    // A single bad colour anywhere rejects the whole call, valid shapes included, and the error
    // names the frame and shape index. Colours must have six or eight hex digits after '#'.
    expect_forwarded(
        "set_live_shapes",
        {
            ForwardCase{
                R"({"shapes": [{"points": [0, 0, 10, 10], "stroke": "#FF3B30", "width": 3}, {"ellipse": [5, 5, 2, 2], "fill": "#000000"}]})",
                "null", "live shapes overlay [4 e]"},
            ForwardCase{
                R"({"shapes": [], "frames": [[{"points": [1, 1], "fill": "#000000"}], []], "frame_ms": 20, "head": {"x": 1, "y": 2, "radius": 4, "color": "#FF0000"}})",
                "null", "live shapes overlay [] [2] [] every 20 ms head 1,2 r4"},
            ForwardCase{R"({"shapes": [{"points": [0, 0], "fill": "#000000"}], "frames": [[{"points": [0, 0], "fill": "#00000"}]]})",
                        "invalid args `frames` for command `set_live_shapes`: frame 0: shape 0: invalid value: string \"#00000\" for fill, "
                        "expected #RRGGBB or #RRGGBBAA",
                        nullptr},
        });
    trace.clear();
    // Clearing ink is also forwarded to the calling window as its own trace line.
    EXPECT_EQ(answer("clear_live_shapes"), "null");
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"live shapes overlay clear"});
}
