/*
 * Tests the replies to a launch verb and to a second launch. answer_launch_verb applies a
 * LaunchVerb to the overlay modes, the view events and the journal, with a given reason.
 * answer_second_launch reads a '|'-separated request and acts on the verb in its last field. The
 * tables run with the overlay view started, while LaunchVerbBeforeTheViewTest starts the view
 * itself to check which verbs wait for it and which are dropped. Helpers turn the recorded events
 * and journal entries into strings from a given index on, so each case compares only what it
 * caused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/single_instance_request.hpp"
#include "log_capture.hpp"
#include "overlay_fixture.hpp"

using namespace quillet;
using ::testing::ElementsAre;

namespace {

// The events the views got from the `from`th on, each as "target event payload" ("*" for every view).
std::vector<std::string> sent(const RecordingEvents& events, size_t from = 0) {
    // The payload is dumped as JSON, so a missing payload reads "null" and a string reads with
    // quotes.
    std::vector<std::string> out;
    auto all = events.events();
    for (size_t i = from; i < all.size(); ++i)
        out.push_back((all[i].target.empty() ? "*" : all[i].target) + " " + all[i].event + " " + all[i].payload.dump());
    return out;
}

// The same without the mode and geometry announcements.
std::vector<std::string> sent_besides_modes(const RecordingEvents& events, size_t from = 0) {
    std::vector<std::string> out;
    for (auto& e : sent(events, from))
        if (e.find(" overlay-mode-changed ") == std::string::npos && e.find(" overlay-geometry-changed ") == std::string::npos)
            out.push_back(e);
    return out;
}

// Formats each entry as "category/message/detail-json", starting from entry from.
std::vector<std::string> journal_lines(const AppState& state, size_t from = 0) {
    std::vector<std::string> out;
    auto all = state.journal.entries();
    for (size_t i = from; i < all.size(); ++i) out.push_back(all[i].category + "/" + all[i].message + "/" + all[i].detail->dump());
    return out;
}

using LaunchVerbTest = test_support::OverlayFixture;

struct VerbCase {
    LaunchVerb verb;
    OverlayMode before;
    OverlayMode after;
    std::vector<std::string> events;  // besides the mode and geometry announcements
    std::string journal;
};

// Toggle from Hidden enters drawing and broadcasts clear-drawing null; from any other mode it
// hides. ClickThrough only journals when hidden. Whiteboard from Hidden enters drawing and asks
// the overlay to "enter"; otherwise it asks it to "toggle" and leaves the mode. Clear and Undo
// only journal when hidden, and otherwise send clear-drawing true or undo-requested. Every verb
// journals once with the given reason.
TEST_F(LaunchVerbTest, EachVerbActsAsItsShortcutKeyOrToolInEachMode) {
    const std::vector<VerbCase> cases = {
        {LaunchVerb::Toggle, OverlayMode::Hidden, OverlayMode::Drawing, {"* clear-drawing null"}, "session/toggle drawing requested"},
        {LaunchVerb::Toggle, OverlayMode::Drawing, OverlayMode::Hidden, {}, "session/toggle drawing requested"},
        {LaunchVerb::Toggle, OverlayMode::Penetration, OverlayMode::Hidden, {}, "session/toggle drawing requested"},
        {LaunchVerb::ClickThrough, OverlayMode::Hidden, OverlayMode::Hidden, {}, "action/toggle penetration requested"},
        {LaunchVerb::ClickThrough, OverlayMode::Drawing, OverlayMode::Penetration, {}, "action/toggle penetration requested"},
        {LaunchVerb::ClickThrough, OverlayMode::Penetration, OverlayMode::Drawing, {}, "action/toggle penetration requested"},
        {LaunchVerb::Whiteboard,
         OverlayMode::Hidden,
         OverlayMode::Drawing,
         {"* clear-drawing null", "overlay whiteboard-requested \"enter\""},
         "action/whiteboard toggle requested"},
        {LaunchVerb::Whiteboard,
         OverlayMode::Drawing,
         OverlayMode::Drawing,
         {"overlay whiteboard-requested \"toggle\""},
         "action/whiteboard toggle requested"},
        {LaunchVerb::Whiteboard,
         OverlayMode::Penetration,
         OverlayMode::Penetration,
         {"overlay whiteboard-requested \"toggle\""},
         "action/whiteboard toggle requested"},
        {LaunchVerb::Clear, OverlayMode::Hidden, OverlayMode::Hidden, {}, "action/canvas cleared"},
        {LaunchVerb::Clear, OverlayMode::Drawing, OverlayMode::Drawing, {"* clear-drawing true"}, "action/canvas cleared"},
        {LaunchVerb::Clear, OverlayMode::Penetration, OverlayMode::Penetration, {"* clear-drawing true"}, "action/canvas cleared"},
        {LaunchVerb::Undo, OverlayMode::Hidden, OverlayMode::Hidden, {}, "action/undo requested"},
        {LaunchVerb::Undo, OverlayMode::Drawing, OverlayMode::Drawing, {"overlay undo-requested null"}, "action/undo requested"},
        {LaunchVerb::Undo, OverlayMode::Penetration, OverlayMode::Penetration, {"overlay undo-requested null"}, "action/undo requested"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(verb_flag(c.verb)) + " from " + std::string(overlay_mode_name(c.before)));
        // Resets to Hidden, then builds up to c.before: toggling gives Drawing, and entering
        // penetration from there gives Penetration.
        modes.exit_drawing();
        if (c.before != OverlayMode::Hidden) modes.toggle_drawing();
        if (c.before == OverlayMode::Penetration) modes.enter_penetration();
        ASSERT_EQ(state.overlay_mode(), c.before);
        // Counts taken here so only this verb's events and journal entries are compared.
        size_t events_from = events.events().size();
        size_t journal_from = state.journal.entries().size();

        answer_launch_verb(state, modes, events, c.verb, "command-line");

        EXPECT_EQ(state.overlay_mode(), c.after);
        EXPECT_EQ(sent_besides_modes(events, events_from), c.events);
        EXPECT_THAT(journal_lines(state, journal_from), ElementsAre(c.journal + "/{\"reason\":\"command-line\"}"));
    }
}

TEST_F(LaunchVerbTest, TheWhiteboardFromHiddenIsAskedForAfterDrawingIsAnnounced) {
    answer_launch_verb(state, modes, events, LaunchVerb::Whiteboard, "command-line");
    // The whiteboard request comes only after the clear and the geometry and mode announcements
    // for entering drawing.
    EXPECT_THAT(sent(events), ElementsAre("* clear-drawing null", "* overlay-geometry-changed null", "* overlay-mode-changed \"drawing\"",
                                          "overlay whiteboard-requested \"enter\""));
}

class LaunchVerbBeforeTheViewTest : public test_support::OverlayFixture {
protected:
    // The fixture gets false, and these tests call overlay_view_started themselves.
    LaunchVerbBeforeTheViewTest() : OverlayFixture(false) {}
};

// Before the view starts, the whiteboard verb changes nothing and sends nothing. Starting the view
// then enters drawing and sends the held "enter" request.
TEST_F(LaunchVerbBeforeTheViewTest, TheWhiteboardWaitsForTheViewAndFollowsItsDrawingStart) {
    answer_launch_verb(state, modes, events, LaunchVerb::Whiteboard, "command-line");
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden);
    EXPECT_THAT(sent(events), ElementsAre());

    modes.overlay_view_started();
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    EXPECT_THAT(sent_besides_modes(events), ElementsAre("* clear-drawing null", "overlay whiteboard-requested \"enter\""));
}

// A toggle while the whiteboard is held cancels it, so starting the view leaves the overlay hidden
// and sends nothing.
TEST_F(LaunchVerbBeforeTheViewTest, AToggleThatCancelsTheWaitingWhiteboardLeavesItHiddenAndAsksNothing) {
    answer_launch_verb(state, modes, events, LaunchVerb::Whiteboard, "command-line");
    answer_launch_verb(state, modes, events, LaunchVerb::Toggle, "second-instance");
    modes.overlay_view_started();
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden);
    EXPECT_THAT(sent(events), ElementsAre());
}

// Clear and Undo before the view are not kept for later: starting the view sends nothing and stays
// hidden.
TEST_F(LaunchVerbBeforeTheViewTest, ClearAndUndoBeforeTheViewHaveNothingToActOn) {
    answer_launch_verb(state, modes, events, LaunchVerb::Clear, "command-line");
    answer_launch_verb(state, modes, events, LaunchVerb::Undo, "command-line");
    modes.overlay_view_started();
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden);
    EXPECT_THAT(sent(events), ElementsAre());
}

using SecondLaunchTest = test_support::OverlayFixture;

// Only the last field counts: a path toggles, and "--click-through" at the end wins over an
// earlier "--undo". Traced: Hidden to Drawing, then Penetration, then undo and clear act in
// penetration, then the unknown flag hides, and the 70-character request with no separator toggles
// back to Drawing. That makes six requests and six journal entries, each with reason
// "second-instance".
TEST_F(SecondLaunchTest, ARequestActsOnTheVerbItEndsWithAndTogglesWithoutOne) {
    answer_second_launch(state, modes, events, "/home/me|/usr/bin/quillet");
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    answer_second_launch(state, modes, events, "/home/a|--undo|/usr/bin/quillet|--click-through");
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Penetration);
    size_t from = events.events().size();
    answer_second_launch(state, modes, events, "/w|quillet|--undo");
    answer_second_launch(state, modes, events, "/w|quillet|--clear");
    EXPECT_THAT(sent(events, from), ElementsAre("overlay undo-requested null", "* clear-drawing true"));
    // Whatever else a request ends with toggles, as any launch did before it could carry a verb.
    answer_second_launch(state, modes, events, "/w|quillet|--from-an-older-launch");
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden);
    answer_second_launch(state, modes, events, std::string(70, 'y'));
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);

    auto journal = journal_lines(state);
    ASSERT_EQ(journal.size(), 6u);
    EXPECT_EQ(journal[0], "session/toggle drawing requested/{\"reason\":\"second-instance\"}");
    EXPECT_EQ(journal[1], "action/toggle penetration requested/{\"reason\":\"second-instance\"}");
}

TEST_F(SecondLaunchTest, ARequestIsLoggedOnOneLineWithItsControlCharactersWrittenOut) {
    test_support::LogCapture log;
    // Debug level is needed because the request is logged at debug.
    spdlog::default_logger()->set_level(spdlog::level::debug);
    // The log line must show the escape and newline written out as text, so the request stays on
    // one log line.
    answer_second_launch(state, modes, events, "/w|q|\x1b[2J\ninfo: forged");
    EXPECT_TRUE(log.contains("debug: Second launch request: /w|q|\\x1b[2J\\ninfo: forged")) << ::testing::PrintToString(log.lines());
}

}  // namespace
