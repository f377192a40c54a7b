/*
 * Tests how Quillet's GNOME custom keyboard shortcuts are planned, built and synchronised, and how
 * gsettings string lists are read and written. plan_keybindings gives the new path list and the
 * paths to remove. gnome_entries turns the config into entries that run this executable.
 * GnomeShortcuts::sync applies both to a fake store that counts list writes and can be made to
 * fail on read.
 */
#include <gtest/gtest.h>

#include "core/gnome_shortcuts.hpp"
#include "core/gsettings_text.hpp"
#include "log_capture.hpp"
#include "platform/fake/fake_custom_keybindings.hpp"

using namespace quillet;

namespace {

const std::string kDir(kGnomeKeybindingsDir);
// Quillet's entry paths are the keybindings folder plus a fixed name and a trailing slash. custom0
// and custom1 below stand for other programs' entries.
const std::string kToggle = kDir + "quillet-toggle/";
const std::string kClickThrough = kDir + "quillet-click-through/";
const std::string kForeign = kDir + "custom0/";
const std::string kForeign2 = kDir + "custom1/";
using Paths = std::vector<std::string>;

// Only paths that are exactly Quillet's names under the keybindings folder count as its own. Other
// entries keep their place, present ones stay where they are, new ones go at the end, and unwanted
// ones are listed for removal.
TEST(GnomeShortcuts, PlanAddsUpdatesAndRemovesOnlyQuilletsEntries) {
    struct Case {
        const char* what;
        Paths current, wanted;
        KeybindingPlan plan;
    };
    const Case cases[] = {
        {"added to an empty list", {}, {kToggle, kClickThrough}, {{kToggle, kClickThrough}, {}}},
        {"added after the others", {kForeign, kForeign2}, {kToggle}, {{kForeign, kForeign2, kToggle}, {}}},
        {"kept in place when present", {kToggle, kForeign}, {kToggle, kClickThrough}, {{kToggle, kForeign, kClickThrough}, {}}},
        {"one removed", {kForeign, kToggle, kClickThrough}, {kToggle}, {{kForeign, kToggle}, {kClickThrough}}},
        {"all removed", {kToggle, kForeign, kClickThrough, kForeign2}, {}, {{kForeign, kForeign2}, {kToggle, kClickThrough}}},
        // A "quillet-" entry elsewhere is not one of ours.
        {"others' look-alikes kept",
         {"/elsewhere/quillet-toggle/", kDir + "my-quillet-toggle/"},
         {},
         {{"/elsewhere/quillet-toggle/", kDir + "my-quillet-toggle/"}, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(plan_keybindings(c.current, c.wanted), c.plan) << c.what;
}

TEST(GnomeShortcuts, EntriesRunTheVerbsOfThisExecutableWithTheRecordedBindings) {
    AppConfig config = default_config();
    // With the switch off there are no entries, whatever the bindings.
    EXPECT_TRUE(gnome_entries(config, "/usr/bin/quillet", false).empty()) << "the switch is off";

    config.general.gnome_shortcuts = true;
    config.shortcuts.toggle_penetration = "Alt+F9";
    // The path is single-quoted for the shell, with each apostrophe closed, escaped and reopened.
    // The default drawing binding and "Alt+F9" become GNOME's accelerator form.
    EXPECT_EQ(gnome_entries(config, "/opt/Quillet's apps/quillet", false),
              (std::vector<CustomKeybinding>{
                  {kToggle, "Quillet: Toggle annotation", "'/opt/Quillet'\\''s apps/quillet' --toggle", "<Control><Shift>d"},
                  {kClickThrough, "Quillet: Toggle click-through", "'/opt/Quillet'\\''s apps/quillet' --click-through", "<Alt>F9"}}));
    // With true, the entry names are in Chinese.
    EXPECT_EQ(gnome_entries(config, "/usr/bin/quillet", true).front().name, "Quillet: 开始标注");

    // A shortcut with an empty binding gets no entry, so only the toggle entry is left.
    config.shortcuts.toggle_penetration = "";
    auto entries = gnome_entries(config, "/usr/bin/quillet", false);
    ASSERT_EQ(entries.size(), 1u) << "no entry for an empty binding";
    EXPECT_EQ(entries.front().path, kToggle);
}

TEST(GnomeShortcuts, SyncFollowsTheSwitchAndTheBindingsAndLeavesOthersAlone) {
    test_support::LogCapture logs;
    AppState state;
    FakeCustomKeybindings store;
    const CustomKeybinding foreign{kForeign, "Terminal", "gnome-terminal", "<Super>t"};
    store.list = {kForeign};
    store.entries[kForeign] = foreign;
    GnomeShortcuts gnome(&store, state, "/usr/bin/quillet");

    // Off, with none of Quillet's entries in the list, sync writes nothing.
    gnome.sync();  // off, nothing of ours there: nothing written
    EXPECT_EQ(store.list_writes, 0);

    state.with_config([](AppConfig& c) { c.general.gnome_shortcuts = true; });
    gnome.sync();
    EXPECT_EQ(store.list, (Paths{kForeign, kToggle, kClickThrough}));
    EXPECT_EQ(store.entries[kToggle].binding, "<Control><Shift>d");
    EXPECT_EQ(store.entries[kClickThrough].command, "'/usr/bin/quillet' --click-through");

    state.with_config([](AppConfig& c) { c.shortcuts.toggle_drawing = "Ctrl+Alt+T"; });
    gnome.sync();
    EXPECT_EQ(store.entries[kToggle].binding, "<Control><Alt>t");
    // Changing only a binding rewrites that entry but not the list, because the list already names
    // both.
    EXPECT_EQ(store.list_writes, 1) << "the list already names both";

    state.with_config([](AppConfig& c) { c.general.gnome_shortcuts = false; });
    gnome.sync();
    // Turning the switch off removes both of Quillet's paths and their entries, and leaves the
    // foreign entry exactly as it was.
    EXPECT_EQ(store.list, (Paths{kForeign}));
    EXPECT_EQ(store.entries.size(), 1u);
    EXPECT_EQ(store.entries[kForeign], foreign);

    // A failed read is logged as a warning that carries the store's message; sync does not fail.
    store.read_error = "No such schema";
    gnome.sync();
    EXPECT_TRUE(logs.contains("warn: Cannot read GNOME's custom keyboard shortcuts: No such schema"));
}

TEST(GsettingsText, ListsAndStrings) {
    struct Case {
        const char* text;
        Paths items;
    };
    // Reads the typed empty form "@as []", a plain empty list, and strings in either quote style
    // with backslash escapes.
    const Case read[] = {
        {"@as []\n", {}},
        {"[]", {}},
        {"['/a/b/', '/c/']\n", {"/a/b/", "/c/"}},
        {"[\"it's\", 'x\\'y']", {"it's", "x'y"}},
    };
    for (const auto& c : read) {
        auto parsed = parse_gvariant_strings(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
        EXPECT_EQ(parsed.value(), c.items) << c.text;
    }
    // Rejected: empty text, a string that is not in a list, items without a comma, an unclosed
    // list, a number item, and text after the list.
    for (const char* bad : {"", "'/a/'", "['/a/' '/b/']", "['/a/", "[1]", "['/a/'] x"})
        EXPECT_FALSE(parse_gvariant_strings(bad).ok()) << bad;

    EXPECT_EQ(gvariant_strings({}), "@as []");
    const Paths awkward{"/a/", "it's", "back\\slash"};
    // Writing always uses single quotes and escapes apostrophes and backslashes, and the round
    // trip below must give back the same items.
    EXPECT_EQ(gvariant_strings(awkward), "['/a/', 'it\\'s', 'back\\\\slash']");
    EXPECT_EQ(parse_gvariant_strings(gvariant_strings(awkward)).value(), awkward);
}

}  // namespace
