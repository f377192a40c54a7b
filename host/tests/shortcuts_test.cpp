/*
 * Tests shortcut checking and the shortcut service. validate_shortcuts is driven by a parameter
 * table, and shortcut_problem_json by fixed strings. ShortcutServiceTest runs the service inside
 * OverlayFixture with fake hotkeys, logs, events and a config store, covering start-up
 * registration, save results and what each hotkey press does. SuspendedShortcutsTest adds the
 * service's commands to a catalogue to test suspending the bindings while the settings view
 * records a key and resuming them afterwards.
 */
#include <gmock/gmock.h>

#include "core/config_store.hpp"
#include "core/hotkey_text.hpp"
#include "overlay_fixture.hpp"

using namespace quillet;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Only for bindings the tests know will parse; the result is taken with value().
Hotkey hotkey(const char* binding) { return parse_hotkey(binding).value(); }

// The three actions in the order of the Shortcuts fields: drawing, clear, penetration.
constexpr auto kDraw = ShortcutAction::ToggleDrawing;
constexpr auto kClear = ShortcutAction::ClearDrawing;
constexpr auto kPenetration = ShortcutAction::TogglePenetration;

ShortcutProblem invalid(ShortcutAction a, const char* binding) { return {ShortcutProblem::Kind::Invalid, a, binding, std::nullopt}; }
// The problem is filed under the later binding, and the earlier one is what it repeats.
ShortcutProblem duplicate(ShortcutAction first, ShortcutAction second, const char* binding) {
    return {ShortcutProblem::Kind::Duplicate, second, binding, first};
}

struct ValidationCase {
    const char* name;
    Shortcuts shortcuts;
    std::vector<ShortcutProblem> problems;
};

class ShortcutValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ShortcutValidation, ReportsSyntaxThenDuplicatesInBindingOrder) {
    const auto& c = GetParam();
    EXPECT_EQ(validate_shortcuts(c.shortcuts), c.problems);
}

// Empty bindings skip both checks. Bindings are compared as exact strings, so differing case is no
// duplicate. Three equal bindings give one duplicate per pair in order (draw-clear,
// draw-penetration, clear-penetration). Invalid bindings are listed first and are still compared
// with each other for duplicates.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortcutValidation,
    ::testing::Values(
        ValidationCase{"Defaults", default_config().shortcuts, {}}, ValidationCase{"EmptyBindingsPass", {"", "", ""}, {}},
        ValidationCase{
            "SameBindingForDrawingAndClear", {"Ctrl+Shift+D", "Ctrl+Shift+D", "Ctrl+Shift+X"}, {duplicate(kDraw, kClear, "Ctrl+Shift+D")}},
        ValidationCase{"CaseIsNotNormalised", {"ctrl+shift+d", "Ctrl+Shift+D", "Ctrl+Shift+X"}, {}},
        ValidationCase{"AllThreeTheSame",
                       {"F9", "F9", "F9"},
                       {duplicate(kDraw, kClear, "F9"), duplicate(kDraw, kPenetration, "F9"), duplicate(kClear, kPenetration, "F9")}},
        ValidationCase{"SyntaxBeforeDuplicates",
                       {"Ctrl+Shift+Q", "Hyper+Q", "Hyper+Q"},
                       {invalid(kClear, "Hyper+Q"), invalid(kPenetration, "Hyper+Q"), duplicate(kClear, kPenetration, "Hyper+Q")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The answer carries no wording: which binding, which kind, and which binding it repeats.
TEST(ShortcutProblemJson, NamesTheBindingsByTheirKeys) {
    // The action appears under its camelCase key, and duplicateOf appears only when the problem
    // repeats another binding.
    EXPECT_EQ(shortcut_problem_json(duplicate(kDraw, kClear, "F9")).dump(),
              R"({"kind":"duplicate","shortcut":"clearDrawing","binding":"F9","duplicateOf":"toggleDrawing"})");
    EXPECT_EQ(shortcut_problem_json(invalid(kPenetration, "Ctrl+")).dump(),
              R"({"kind":"invalid","shortcut":"togglePenetration","binding":"Ctrl+"})");
    EXPECT_EQ(shortcut_problem_json({ShortcutProblem::Kind::Unregistered, kDraw, "Ctrl+Alt+Q", std::nullopt}).dump(),
              R"({"kind":"unregistered","shortcut":"toggleDrawing","binding":"Ctrl+Alt+Q"})");
}

class ShortcutServiceTest : public test_support::OverlayFixture {
protected:
    // Saves through the same shortcut service that start-up used.
    SaveShortcutsResult save(Shortcuts s) { return services.shortcuts.save(s); }
    std::vector<std::string> journal_messages() {
        std::vector<std::string> out;
        // Formats each entry as "category/message/detail-json"; every entry in these tests carries
        // a detail.
        for (const auto& e : state.journal.entries()) out.push_back(e.category + "/" + e.message + "/" + e.detail->dump());
        return out;
    }
};

// All three defaults are registered, but only the drawing and penetration registrations are
// logged; no log line may name clear_drawing.
TEST_F(ShortcutServiceTest, StartUpRegistersTheDefaultsAndLogsTwoOfThem) {
    EXPECT_TRUE(hotkeys.is_registered(hotkey("Ctrl+Shift+D")));
    EXPECT_TRUE(hotkeys.is_registered(hotkey("Ctrl+Shift+C")));
    EXPECT_TRUE(hotkeys.is_registered(hotkey("Ctrl+Shift+X")));
    EXPECT_TRUE(logs.contains("info: Registered toggle_drawing shortcut: Ctrl+Shift+D"));
    EXPECT_TRUE(logs.contains("info: Registered toggle_penetration shortcut: Ctrl+Shift+X"));
    for (const auto& line : logs.lines()) EXPECT_EQ(line.find("clear_drawing"), std::string::npos) << line;
}

// register_all goes on after a failed unregister and logs each binding it could not register on
// its own line. Once the unregister error is gone, only Ctrl+Shift+D can register: the clear
// binding is empty and Ctrl+Alt+P is taken, hence a count of 1.
TEST_F(ShortcutServiceTest, RefusedAndEmptyBindingsAreLoggedAndTheOthersStillWork) {
    set_config([](AppConfig& c) { c.shortcuts = {"Ctrl+Shift+D", "", "Ctrl+Alt+P"}; });
    hotkeys.taken_elsewhere = {hotkey("Ctrl+Alt+P")};
    hotkeys.unregister_error = "display gone";
    services.shortcuts.register_all();
    EXPECT_TRUE(logs.contains("warn: Failed to unregister shortcuts: display gone"));
    EXPECT_TRUE(logs.contains("warn: Failed to register clear_drawing shortcut: Empty shortcut"));
    EXPECT_TRUE(logs.contains("warn: Failed to register toggle_penetration shortcut: taken by another program"));
    hotkeys.unregister_error.reset();
    EXPECT_TRUE(hotkeys.unregister_all().ok());
    services.shortcuts.register_all();
    EXPECT_EQ(hotkeys.registered.size(), 1u);
}

// A save that fails validation leaves the config in memory and on disk as it was, and it leaves
// the registrations alone. unregister_calls stays at the single start-up call.
TEST_F(ShortcutServiceTest, InvalidSaveChangesNothing) {
    auto before = state.config();
    auto result = save({"Ctrl+Shift+D", "Ctrl+Shift+D", "Ctrl+Shift+X"});
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.failed, ElementsAre(duplicate(kDraw, kClear, "Ctrl+Shift+D")));
    EXPECT_EQ(state.config(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "config.json"));
    EXPECT_TRUE(hotkeys.is_registered(hotkey("Ctrl+Shift+C")));
    EXPECT_EQ(hotkeys.unregister_calls, 1) << "only the start-up registration";
}

// A valid save stores the bindings in the state and in config.json, then swaps the registrations.
// It sends no config-changed event.
TEST_F(ShortcutServiceTest, ValidSaveStoresWritesAndRegistersTheNewBindings) {
    auto result = save({"F9", "", "Alt+Space"});
    EXPECT_TRUE(result.ok);
    EXPECT_THAT(result.failed, IsEmpty());
    EXPECT_EQ(state.config().shortcuts, (Shortcuts{"F9", "", "Alt+Space"}));
    EXPECT_EQ(config_store.load().shortcuts, (Shortcuts{"F9", "", "Alt+Space"}));
    EXPECT_TRUE(hotkeys.is_registered(hotkey("F9")));
    EXPECT_FALSE(hotkeys.is_registered(hotkey("Ctrl+Shift+D")));
    EXPECT_TRUE(logs.contains("info: Shortcuts saved successfully"));
    EXPECT_TRUE(events.events().empty()) << "no config-changed";
    // The registered handler is the real one.
    hotkeys.send(hotkey("F9"), KeyState::Pressed);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
}

// A binding the system refuses is still saved; the save succeeds and reports it as Unregistered,
// and the warning lists it as "action: binding".
TEST_F(ShortcutServiceTest, BindingHeldByAnotherProgramIsSavedAndReported) {
    hotkeys.taken_elsewhere = {hotkey("Ctrl+Alt+Q")};
    auto result = save({"Ctrl+Shift+D", "Ctrl+Alt+Q", "Ctrl+Shift+X"});
    EXPECT_TRUE(result.ok);
    EXPECT_THAT(result.failed, ElementsAre(ShortcutProblem{ShortcutProblem::Kind::Unregistered, kClear, "Ctrl+Alt+Q", std::nullopt}));
    EXPECT_EQ(state.config().shortcuts.clear_drawing, "Ctrl+Alt+Q");
    EXPECT_TRUE(logs.contains("warn: Shortcuts saved with OS registration warnings: clear_drawing: Ctrl+Alt+Q"));
}

// Validation compares strings, so the two spellings pass it, but both parse to the same hotkey, so
// the second registration is refused and reported as Unregistered.
TEST_F(ShortcutServiceTest, SameCombinationWrittenTwoWaysIsRefusedOnTheSecondRegistration) {
    auto result = save({"ctrl+shift+d", "Ctrl+Shift+D", "Ctrl+Shift+X"});
    EXPECT_TRUE(result.ok);
    EXPECT_THAT(result.failed, ElementsAre(ShortcutProblem{ShortcutProblem::Kind::Unregistered, kClear, "Ctrl+Shift+D", std::nullopt}));
}

// With the overlay hidden, the clear and penetration presses only journal. A release neither acts
// nor journals: the five journal entries are the five presses, in order. In drawing or penetration
// mode, clear broadcasts clear-drawing with true.
TEST_F(ShortcutServiceTest, HotkeysActOnPressOnlyAndJournalFirst) {
    auto toggle = hotkey("Ctrl+Shift+D");
    auto clear = hotkey("Ctrl+Shift+C");
    auto penetration = hotkey("Ctrl+Shift+X");

    hotkeys.send(clear, KeyState::Pressed);  // hidden: journal only
    hotkeys.send(penetration, KeyState::Pressed);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden);
    EXPECT_TRUE(events.events().empty());

    hotkeys.send(toggle, KeyState::Released);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden) << "a release never acts";
    hotkeys.send(toggle, KeyState::Pressed);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    hotkeys.send(penetration, KeyState::Pressed);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Penetration);
    hotkeys.send(clear, KeyState::Pressed);
    hotkeys.send(clear, KeyState::Released);
    EXPECT_EQ(event_names().back(), "clear-drawing true");

    EXPECT_THAT(journal_messages(), ElementsAre("action/canvas cleared/{\"reason\":\"global-shortcut\"}",
                                                "action/toggle penetration requested/{\"reason\":\"global-shortcut\"}",
                                                "session/toggle drawing requested/{\"reason\":\"global-shortcut\"}",
                                                "action/toggle penetration requested/{\"reason\":\"global-shortcut\"}",
                                                "action/canvas cleared/{\"reason\":\"global-shortcut\"}"));
}

TEST_F(ShortcutServiceTest, ClearHotkeyEmitFailureIsLogged) {
    modes.toggle_drawing();
    events.fail_with("closed");
    hotkeys.send(hotkey("Ctrl+Shift+C"), KeyState::Pressed);
    EXPECT_TRUE(logs.contains("warn: Failed to emit clear-drawing: closed"));
}

}  // namespace

// Adds the shortcut service's commands to a separate catalogue, and call dispatches them as the
// given caller, expecting each to succeed.
class SuspendedShortcutsTest : public ShortcutServiceTest {
protected:
    SuspendedShortcutsTest() { services.add_commands(catalogue); }
    void call(const std::string& caller, const std::string& command) {
        EXPECT_TRUE(catalogue.dispatch(caller, command, "{}").ok()) << command;
    }
    bool any_registered() const { return !hotkeys.registered.empty(); }
    CommandCatalogue catalogue;
};

// Suspending drops every registration, so a bound combination is no longer caught and send reports
// false. Events from other windows, focus loss in settings and an explicit register_all all leave
// the suspension in place. Each of the three ways out then registers all the defaults again.
TEST_F(SuspendedShortcutsTest, EveryWayOutOfRecordingRegistersTheBindingsAgain) {
    struct Case {
        const char* way_out;
        std::function<void()> act;
    };
    std::vector<Case> cases{
        {"resume command", [&] { call("settings", "resume_global_shortcuts"); }},
        {"settings window closed", [&] { windows.fire("settings", WindowEvent::CloseRequested); }},
        {"settings view restarted", [&] { windows.fire("settings", WindowEvent::ViewRestarted); }},
    };
    for (const auto& c : cases) {
        // The suspension is set again on every pass, so each way out starts from a suspended
        // state.
        call("settings", "suspend_global_shortcuts");
        EXPECT_FALSE(any_registered()) << c.way_out;
        EXPECT_FALSE(hotkeys.send(hotkey("Ctrl+Shift+D"), KeyState::Pressed)) << c.way_out << ": the key reaches the recorder";
        // Other windows' events and the settings window's focus leave the suspension alone.
        windows.fire("overlay", WindowEvent::ViewRestarted);
        windows.fire("toolbar", WindowEvent::CloseRequested);
        windows.fire("settings", WindowEvent::FocusLost);
        services.shortcuts.register_all();
        EXPECT_FALSE(any_registered()) << c.way_out;
        c.act();
        EXPECT_TRUE(hotkeys.is_registered(hotkey("Ctrl+Shift+D"))) << c.way_out;
        EXPECT_TRUE(hotkeys.is_registered(hotkey("Ctrl+Shift+C"))) << c.way_out;
        EXPECT_TRUE(hotkeys.is_registered(hotkey("Ctrl+Shift+X"))) << c.way_out;
    }
    EXPECT_TRUE(logs.contains("info: Global shortcuts suspended by the settings view"));
    EXPECT_TRUE(logs.contains("info: Global shortcuts resumed"));
}

// While suspended, a save is still validated and still tried against the system, so taken bindings
// are reported, and it is stored. The trial registrations are dropped until resume, which
// registers the stored bindings with their real handlers.
TEST_F(SuspendedShortcutsTest, SavesWhileSuspendedAreCheckedAndStoredAndRegisteredOnlyOnResume) {
    call("settings", "suspend_global_shortcuts");
    // The bound toggle combination recorded for clearing too: the duplicate is reported.
    auto repeated = save({"Ctrl+Shift+D", "Ctrl+Shift+D", "Ctrl+Shift+X"});
    EXPECT_FALSE(repeated.ok);
    EXPECT_THAT(repeated.failed, ElementsAre(duplicate(kDraw, kClear, "Ctrl+Shift+D")));
    hotkeys.taken_elsewhere = {hotkey("Ctrl+Alt+Q")};
    auto saved = save({"F8", "Ctrl+Alt+Q", "Ctrl+Shift+X"});
    EXPECT_TRUE(saved.ok);
    EXPECT_THAT(saved.failed, ElementsAre(ShortcutProblem{ShortcutProblem::Kind::Unregistered, kClear, "Ctrl+Alt+Q", std::nullopt}))
        << "the trial still asks the system";
    EXPECT_EQ(state.config().shortcuts, (Shortcuts{"F8", "Ctrl+Alt+Q", "Ctrl+Shift+X"}));
    EXPECT_FALSE(any_registered()) << "still suspended: the trial registrations are dropped";
    call("settings", "resume_global_shortcuts");
    EXPECT_TRUE(hotkeys.is_registered(hotkey("F8")));
    EXPECT_TRUE(hotkeys.is_registered(hotkey("Ctrl+Shift+X")));
    hotkeys.send(hotkey("F8"), KeyState::Pressed);
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
}
