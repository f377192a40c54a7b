/*
 * Tests the settings window and the tray against fake windows, icons, event loop and event
 * recorder. The settings fixture shares one AppState with a SettingsWindow and feeds it the
 * desktop and panel colour schemes through lambdas, so a test can change those schemes between
 * calls. The settings tests follow the window from hidden creation, through reveal by command and
 * reuse with switch-tab, to icon choice per theme and the logging of failures. The tray tests
 * record each tray action as a string and check the menu labels, the language and the glyph.
 */
#include <gmock/gmock.h>

#include "core/settings_window.hpp"
#include "core/tray.hpp"
#include "log_capture.hpp"
#include "platform/fake/fake_event_loop.hpp"
#include "platform/fake/fake_tray_icon.hpp"
#include "platform/fake/fake_window_icons.hpp"
#include "platform/fake/fake_windows.hpp"
#include "platform/fake/recording_events.hpp"

using namespace quillet;
using namespace std::chrono_literals;

namespace {

// Members are built in declaration order, so the fakes and the state exist before settings takes
// references to them.
struct SettingsFixture : ::testing::Test {
    Trace trace;
    FakeScreens screens;
    FakeWindows windows{screens, trace};
    RecordingEvents events;
    FakeEventLoop loop{trace};
    FakeWindowIcons icons;
    AppState state;
    ColorScheme desktop = ColorScheme::Dark;
    ColorScheme panel = ColorScheme::Dark;
    // The lambdas read desktop and panel each time they are called, so assigning those fields
    // later changes what the window sees.
    SettingsWindow settings{SettingsWindowPorts{windows, icons, events, loop}, state, [this] { return desktop; }, [this] { return panel; }};
    CommandCatalogue catalogue;

    // Registers the window's commands so the tests can reach reveal_settings_window through
    // catalogue.dispatch.
    void SetUp() override { settings.add_commands(catalogue); }
    FakeWindow& window() { return windows.at("settings"); }
    FakeWindowIcons::Icons& window_icons() { return icons.icons["settings"]; }
    // Copies the whole config, changes only the theme and stores it back through set_config.
    void set_theme(ThemePreference theme) {
        auto config = state.config();
        config.general.theme = theme;
        state.set_config(config);
    }
};

}  // namespace

TEST_F(SettingsFixture, CreatedHiddenOnItsPageThenRevealedByTheView) {
    struct Case {
        std::optional<std::string> page;
        const char* content;
    };
    // A missing page opens "index.html#settings", and "about" opens "index.html#settings/about".
    // Clearing the fake windows on each pass forces open to create a new window each time.
    for (const Case& c : {Case{std::nullopt, "index.html#settings"}, Case{"about", "index.html#settings/about"}}) {
        windows.windows.clear();
        settings.open(c.page);
        ASSERT_TRUE(windows.exists("settings"));
        const auto& d = window().definition;
        EXPECT_EQ(d.page, c.content);
        EXPECT_EQ(d.title, "Quillet") << "the view names the window in its language";
        EXPECT_TRUE(d.title_from_page);
        EXPECT_EQ(d.logical_width, 660);
        EXPECT_EQ(d.logical_height, 500);
        EXPECT_EQ(d.min_logical_width, 540);
        EXPECT_EQ(d.min_logical_height, 420);
        EXPECT_FALSE(d.transparent);
        EXPECT_FALSE(d.always_on_top);
        EXPECT_FALSE(window().visible);
    }
    EXPECT_TRUE(events.events().empty());  // a new window starts on its page: no switch-tab

    // Creation leaves the window hidden; this command, dispatched as the "settings" caller, shows
    // it and gives it focus.
    ASSERT_TRUE(catalogue.dispatch("settings", "reveal_settings_window", "{}"));
    EXPECT_TRUE(window().visible);
    EXPECT_TRUE(window().focused);
}

// Opening an already shown window only brings it to the front and never rebuilds it. A named page
// reaches the view as a switch-tab event, while a missing page sends nothing.
TEST_F(SettingsFixture, AnOpenWindowIsReusedAndSwitchedWithoutReloading) {
    settings.open(std::nullopt);
    settings.reveal();
    trace.clear();
    settings.open("about");
    settings.open(std::nullopt);  // shown: it keeps its page
    // Only the two bring_to_front lines are traced, so neither call created or reloaded the
    // window.
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"bring_to_front settings", "bring_to_front settings"}));
    EXPECT_EQ(window().definition.page, "index.html#settings");
    auto sent = events.events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "settings");
    EXPECT_EQ(sent[0].event, "switch-tab");
    EXPECT_EQ(sent[0].payload, "about");
}

// A window hidden from its title bar is shown again on the next open, and that open always sends
// one switch-tab. It names the asked page or, when none is given, "general", even though the
// window was last on "about".
TEST_F(SettingsFixture, AClosedWindowReopensOnTheAskedOrDefaultPage) {
    struct Case {
        std::optional<std::string> page;
        const char* shown;
    };
    for (const Case& c : {Case{std::nullopt, "general"}, Case{"help", "help"}}) {
        windows.windows.clear();
        settings.open("about");
        settings.reveal();
        windows.hide("settings");  // closed from its title bar
        size_t before = events.events().size();
        settings.open(c.page);
        EXPECT_TRUE(window().visible);
        auto sent = events.events();
        // before is taken after the hide, so exactly one new event is expected from this open.
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().event, "switch-tab");
        EXPECT_EQ(sent.back().payload, c.shown);
    }
}

// A creation error leaves no window and logs a warning, and a failed switch-tab emit is logged as
// well.
TEST_F(SettingsFixture, FailuresAreLogged) {
    test_support::LogCapture log;
    windows.create_error = "no display";
    settings.open("help");
    EXPECT_FALSE(windows.exists("settings"));
    EXPECT_TRUE(log.contains("warn: Failed to open settings window: no display"));

    windows.create_error.reset();
    // Creates the window first, so the next open goes down the switch-tab path where the emit can
    // fail.
    settings.open(std::nullopt);
    events.fail_with("view gone");
    settings.open("help");
    EXPECT_TRUE(log.contains("warn: Failed to emit switch-tab: view gone"));
}

// tray_chinese changes only the tray; the window keeps its "Quillet" title.
TEST_F(SettingsFixture, TheTrayLanguageDoesNotTitleTheWindow) {
    state.tray_chinese = true;
    settings.open(std::nullopt);
    EXPECT_EQ(window().definition.title, "Quillet");
}

// small is the title-bar icon and large is the taskbar icon. The title-bar icon follows the app
// theme: Light gives Black and Dark gives White, while System follows the desktop, with Unknown
// giving White. The taskbar icon follows the panel: Light gives Black, and Dark or Unknown give
// White.
TEST_F(SettingsFixture, TitleBarIconFollowsTheAppThemeAndTaskbarIconThePanel) {
    using enum ThemePreference;
    using G = TrayGlyph;
    using S = ColorScheme;
    struct Case {
        ThemePreference theme;
        ColorScheme desktop, panel;
        TrayGlyph small, large;
    };
    for (const Case& c : {Case{Light, S::Dark, S::Dark, G::Black, G::White}, Case{Dark, S::Light, S::Light, G::White, G::Black},
                          Case{System, S::Light, S::Light, G::Black, G::Black}, Case{System, S::Dark, S::Dark, G::White, G::White},
                          Case{System, S::Unknown, S::Unknown, G::White, G::White},
                          // Light apps on a dark taskbar (the Windows default) and the other way round.
                          Case{System, S::Light, S::Dark, G::Black, G::White}, Case{System, S::Dark, S::Light, G::White, G::Black}}) {
        // The fakes are cleared each pass, so every case sees a newly created window with newly
        // set icons.
        windows.windows.clear();
        icons.icons.clear();
        set_theme(c.theme);
        desktop = c.desktop;
        panel = c.panel;
        settings.open(std::nullopt);
        // The enums are streamed as ints so a failure shows which theme and desktop case ran.
        EXPECT_EQ(window_icons().small, c.small) << static_cast<int>(c.theme) << " " << static_cast<int>(c.desktop);
        EXPECT_EQ(window_icons().large, c.large) << static_cast<int>(c.theme) << " " << static_cast<int>(c.desktop);
    }
}

// Saved and previewed themes change the icon only after the event loop runs a step (advance(0ms)),
// and theme_applied with no window changes nothing. desktop_changed takes effect at once, with no
// loop step.
TEST_F(SettingsFixture, IconsFollowSavedThemesAndDesktopChanges) {
    settings.theme_applied(ThemePreference::Light);  // no window yet: nothing to change
    loop.advance(0ms);
    EXPECT_TRUE(icons.icons.empty());

    set_theme(ThemePreference::Dark);
    settings.open(std::nullopt);
    GeneralConfig general = state.config().general;
    general.theme = ThemePreference::Light;
    settings.general_saved(general);
    EXPECT_EQ(window_icons().small, TrayGlyph::White);  // changed on the event loop
    loop.advance(0ms);
    EXPECT_EQ(window_icons().small, TrayGlyph::Black);
    settings.theme_applied(ThemePreference::Dark);  // a previewed theme
    loop.advance(0ms);
    EXPECT_EQ(window_icons().small, TrayGlyph::White);

    // A fixed theme keeps its title-bar icon when the desktop turns light; the taskbar icon follows the panel.
    settings.desktop_changed(ColorScheme::Light, ColorScheme::Light);
    EXPECT_EQ(window_icons().small, TrayGlyph::White);
    EXPECT_EQ(window_icons().large, TrayGlyph::Black);
    // With "system" the title-bar icon follows the apps' setting and the taskbar icon the panel.
    set_theme(ThemePreference::System);
    settings.desktop_changed(ColorScheme::Dark, ColorScheme::Dark);
    EXPECT_EQ(window_icons().small, TrayGlyph::White);
    EXPECT_EQ(window_icons().large, TrayGlyph::White);
    // Light apps on a dark panel: Black in the title bar and White on the taskbar.
    settings.desktop_changed(ColorScheme::Light, ColorScheme::Dark);
    EXPECT_EQ(window_icons().small, TrayGlyph::Black);
    EXPECT_EQ(window_icons().large, TrayGlyph::White);
}

// Each icon update logs its own warning when the icon cannot load: the update at creation, the
// title-bar refresh and the taskbar update after a desktop change. The window is still kept.
TEST_F(SettingsFixture, IconFailuresAreLoggedAndTheWindowStays) {
    test_support::LogCapture log;
    icons.error = "cannot load :/icons/tray-white.png";
    settings.open(std::nullopt);
    EXPECT_TRUE(windows.exists("settings"));
    EXPECT_TRUE(log.contains("warn: Failed to update settings window icons: cannot load :/icons/tray-white.png"));
    settings.refresh_title_bar_icon(ThemePreference::Light);
    EXPECT_TRUE(log.contains("warn: Failed to update settings title-bar icon: cannot load :/icons/tray-white.png"));
    settings.desktop_changed(ColorScheme::Light, ColorScheme::Light);
    EXPECT_TRUE(log.contains("warn: Failed to update settings taskbar icon: cannot load :/icons/tray-white.png"));
}

namespace {

// The actions given to the tray record "toggle", "settings <page>" ("-" when no page is given) and
// "quit", in call order.
struct TrayFixture : ::testing::Test {
    Trace trace;
    FakeEventLoop loop{trace};
    FakeTrayIcon icon;
    AppState state;
    std::vector<std::string> actions;
    Tray tray{icon, state, loop,
              TrayActions{[this] { actions.push_back("toggle"); },
                          [this](const std::optional<std::string>& page) { actions.push_back("settings " + page.value_or("-")); },
                          [this] { actions.push_back("quit"); }}};
};

// Formats each item as "id=label", prefixed with "| " when a separator comes before it.
std::vector<std::string> labels(const std::vector<TrayMenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back((i.separator_before ? "| " : "") + i.id + "=" + i.label);
    return out;
}

}  // namespace

// The labels and tooltip are rebuilt from state.tray_chinese only after locale_saved and one
// event-loop step.
TEST_F(TrayFixture, MenuAndTooltipFollowTheTrayLanguage) {
    tray.start(ColorScheme::Dark);
    EXPECT_TRUE(icon.shown);
    EXPECT_THAT(labels(icon.items), ::testing::ElementsAre("settings=Settings", "help=Help", "about=About", "| quit=Quit"));
    EXPECT_EQ(icon.tooltip, "Quillet - Screen annotation");

    state.tray_chinese = true;
    tray.locale_saved(true);
    loop.advance(0ms);
    EXPECT_THAT(labels(icon.items), ::testing::ElementsAre("settings=设置", "help=使用帮助", "about=关于", "| quit=退出"));
    EXPECT_EQ(icon.tooltip, "Quillet - 屏幕标注工具");
}

// A click toggles. The settings, help and about entries all open settings, with no page, "help"
// and "about". An unknown id does nothing. Only the toggle is journaled, with reason "tray".
TEST_F(TrayFixture, ClicksAndMenuChoices) {
    tray.start(ColorScheme::Dark);
    icon.click();
    for (auto id : {"settings", "help", "about", "unknown", "quit"}) icon.choose(id);
    EXPECT_THAT(actions, ::testing::ElementsAre("toggle", "settings -", "settings help", "settings about", "quit"));
    auto entries = state.journal.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].category, "session");
    EXPECT_EQ(entries[0].message, "toggle drawing requested");
    EXPECT_EQ(entries[0].detail, (nlohmann::json{{"reason", "tray"}}));
}

// Unknown counts as a dark panel. A panel_changed that repeats the current scheme does not set the
// glyph again, so the planted glyph error logs nothing until the scheme really changes.
TEST_F(TrayFixture, GlyphMatchesThePanel) {
    EXPECT_EQ(glyph_for_panel(ColorScheme::Dark), TrayGlyph::White);
    EXPECT_EQ(glyph_for_panel(ColorScheme::Unknown), TrayGlyph::White);
    EXPECT_EQ(glyph_for_panel(ColorScheme::Light), TrayGlyph::Black);

    test_support::LogCapture log;
    tray.start(ColorScheme::Light);
    EXPECT_EQ(icon.glyph, TrayGlyph::Black);
    tray.panel_changed(ColorScheme::Dark);
    EXPECT_EQ(icon.glyph, TrayGlyph::White);
    icon.glyph_error = "image missing";
    tray.panel_changed(ColorScheme::Dark);  // unchanged: not set again
    EXPECT_TRUE(log.lines().empty());
    tray.panel_changed(ColorScheme::Light);
    EXPECT_TRUE(log.contains("warn: Failed to update tray icon: image missing"));
}
