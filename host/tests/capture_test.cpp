/*
 * Drives the capture service through OverlayFixture's fake windows, screens, screen grabber and
 * clipboard, checking the trace of calls they record. A screen copy excludes a visible toolbar
 * from capture and hides it. After a wait it grabs the monitor under the cursor, hands the image
 * to the clipboard, and then restores the toolbar and lifts the exclusion, even on failure. A
 * whiteboard copy decodes a base64 PNG data URL onto the clipboard.
 */
#include <gmock/gmock.h>

#include "overlay_fixture.hpp"

using namespace quillet;
using ::testing::ElementsAre;

namespace {

class CaptureTest : public test_support::OverlayFixture {};

TEST_F(CaptureTest, VisibleToolbarLeavesThePictureAndComesBack) {
    toolbar_view_drawn();
    modes.toggle_drawing();
    services.toolbar.synchronise(true);
    loop.advance(std::chrono::seconds{5});  // past the geometry refresh passes
    // Clearing after the time has passed leaves only the lines the copy itself produces.
    trace.clear();
    ASSERT_TRUE(services.capture.copy_screen());
    auto lines = trace.lines();
    // Only the first six lines are fixed; the check on the last line lets other lines sit between
    // showing the toolbar and lifting the exclusion.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 5), ElementsAre("set_excluded_from_capture toolbar true", "hide toolbar",
                                                                           "wait 64ms", "capture 0,0 1920x1080", "clipboard 1920x1080"));
    EXPECT_EQ(lines[5], "show toolbar");
    EXPECT_EQ(lines.back(), "set_excluded_from_capture toolbar false") << "captures see the toolbar again once it is back";
    EXPECT_TRUE(toolbar().visible);
    EXPECT_FALSE(toolbar().excluded_from_capture);
    EXPECT_TRUE(overlay().visible) << "the overlay stays: annotations are part of the picture";
}

// capture_exclusion sets whether the fake system accepts the exclusion request. The undo call
// follows only an accepted request, while the toolbar is shown again either way.
TEST_F(CaptureTest, CaptureExclusionIsUndoneOnlyWhenTheSystemTookIt) {
    toolbar_view_drawn();
    services.toolbar.synchronise(true);
    for (bool taken : {true, false}) {
        windows.capture_exclusion = taken;
        trace.clear();
        ASSERT_TRUE(services.capture.copy_screen());
        EXPECT_EQ(trace.contains("set_excluded_from_capture toolbar false"), taken) << taken;
        EXPECT_TRUE(toolbar().visible) << taken;
    }
}

// With its own clipboard format, the screen copies the monitor straight to the clipboard in a
// single call, and its error text becomes the answer unchanged.
TEST_F(CaptureTest, SystemClipboardFormatTakesTheMonitorStraightFromTheScreen) {
    screen.own_clipboard_format = true;
    ASSERT_TRUE(services.capture.copy_screen());
    EXPECT_THAT(trace.lines(), ElementsAre("copy_to_clipboard 0,0 1920x1080"));
    EXPECT_FALSE(clipboard.image) << "the clipboard service is not asked";
    screen.error = "GetDIBits failed: no scan lines copied";
    auto copied = services.capture.copy_screen();
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error(), "GetDIBits failed: no scan lines copied");
}

// No toolbar view was drawn here, so there is no window to hide, and no wait comes before the
// grab.
TEST_F(CaptureTest, HiddenOrMissingToolbarIsNotWaitedFor) {
    ASSERT_TRUE(services.capture.copy_screen());
    EXPECT_THAT(trace.lines(), ElementsAre("capture 0,0 1920x1080", "clipboard 1920x1080"));
    EXPECT_FALSE(windows.exists("toolbar"));
}

// The monitor left of the primary one has a negative origin, so the grab covers -1280,0 at that
// monitor's 1280x1024 and not the overlay's monitor.
TEST_F(CaptureTest, CopiesTheMonitorUnderTheCursorNotTheOverlaysMonitor) {
    modes.toggle_drawing();
    modes.enter_penetration();
    cursor_on_left_monitor();
    ASSERT_TRUE(services.capture.copy_screen());
    EXPECT_TRUE(trace.contains("capture -1280,0 1280x1024"));
    EXPECT_EQ(clipboard.image->width, 1280u);
    EXPECT_EQ(clipboard.image->height, 1024u);
}

TEST_F(CaptureTest, FailuresAnswerTheirTextAndStillRestoreTheToolbar) {
    toolbar_view_drawn();
    services.toolbar.synchronise(true);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string error;
    };
    // A copy of the monitor list, so each case can restore what "no monitor" clears.
    auto monitors = screens.monitor_list;
    for (const auto& c : std::vector<Case>{{"no cursor", [&] { screens.cursor.reset(); }, "Failed to get cursor position"},
                                           {"no monitor", [&] { screens.monitor_list.clear(); }, "No monitor found"},
                                           {"capture refused", [&] { screen.error = "XGetImage failed"; }, "XGetImage failed"}}) {
        // The cursor, monitors and grab error are reset before each case arranges its one fault,
        // so a fault never leaks into the next case.
        screens.cursor = PhysicalPoint{10, 10};
        screens.monitor_list = monitors;
        screen.error.reset();
        c.arrange();
        auto copied = services.capture.copy_screen();
        ASSERT_FALSE(copied) << c.name;
        EXPECT_EQ(copied.error(), c.error);
        EXPECT_TRUE(toolbar().visible) << c.name;
        EXPECT_FALSE(toolbar().excluded_from_capture) << c.name;
        EXPECT_FALSE(clipboard.image) << c.name;
    }
}

// A clipboard refusal is only logged as a warning; the screen copy still reports success.
TEST_F(CaptureTest, RefusedClipboardStillCountsAsCopied) {
    clipboard.error = "no owner";
    EXPECT_TRUE(services.capture.copy_screen());
    EXPECT_TRUE(logs.contains("warn: Clipboard refused the screen capture: no owner"));
}

// A 2 x 3 PNG header: signature, IHDR length and type, width, height.
const char* kPng = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAAD";

TEST_F(CaptureTest, WhiteboardDataUrlReachesTheClipboardOrFailsWithItsText) {
    struct Case {
        std::string url;
        std::string error;  // empty: copied
    };
    // Offset 11 is just past "data:image/", so three characters replace "png" with "jpeg".
    for (const auto& c :
         std::vector<Case>{{kPng, ""},
                           {std::string(kPng).replace(11, 3, "jpeg"), ""},  // the media type is never read
                           {"abc", "Invalid data URL"},
                           {"data:image/png;base64,iVBOR*", "Failed to decode whiteboard image: Invalid symbol '*', offset 5"},
                           {"data:text/plain;base64,aGVsbG8gd29ybGQ=", "Failed to decode whiteboard PNG: not a PNG file"},
                           {"data:image/png;base64,iVBORw0KGgo=", "Failed to decode whiteboard PNG: not a PNG file"}}) {
        clipboard.image.reset();
        auto copied = services.capture.copy_whiteboard(c.url);
        // An empty expected error means success, so a success compares "" and a failure its text.
        EXPECT_EQ(copied ? "" : copied.error(), c.error) << c.url;
        EXPECT_EQ(clipboard.image.has_value(), c.error.empty()) << c.url;
    }
    // The last successful copy is the relabelled one, and its size still comes from the image
    // header.
    EXPECT_EQ(clipboard.image->width, 2u);
    EXPECT_EQ(clipboard.image->height, 3u);
}

// Unlike copy_screen, the whiteboard copy turns a clipboard failure into its own error.
TEST_F(CaptureTest, WhiteboardClipboardFailureIsTheAnswer) {
    clipboard.error = "clipboard unavailable";
    auto copied = services.capture.copy_whiteboard(kPng);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error(), "clipboard unavailable");
}

}  // namespace
