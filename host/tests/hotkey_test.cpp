/*
 * Tests parse_hotkey and key_name on a table of accepted bindings with their expected modifiers
 * and key, and a table of rejected bindings with their exact error messages. Modifier names and
 * key names are matched without regard to case, aliases map to one modifier or key, and the last
 * "+"-separated part is always the key.
 */
#include <gtest/gtest.h>

#include "core/hotkey_text.hpp"

using namespace quillet;
using namespace quillet::modifier;

namespace {

// Key is built in the order kind, character, function number, named key, and the fields not in use
// stay zero.
Key character(char32_t c) { return {Key::Kind::Character, c}; }
Key function(int n) { return {Key::Kind::Function, 0, n}; }
Key named(NamedKey k) { return {Key::Kind::Named, 0, 0, k}; }

struct Accepted {
    const char* binding;
    uint8_t modifiers;
    Key key;
    // The expected name shows the canonical spelling: "ArrowLeft" is named "Left", and a lowercase
    // letter is named in upper case.
    const char* name;  // key_name of the parsed key
};

class HotkeyAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(HotkeyAccepts, EveryBindingTheRecorderCanProduce) {
    const auto& c = GetParam();
    auto parsed = parse_hotkey(c.binding);
    ASSERT_TRUE(parsed.ok()) << c.binding << ": " << parsed.error();
    EXPECT_EQ(parsed.value().modifiers, c.modifiers) << c.binding;
    EXPECT_EQ(parsed.value().key, c.key) << c.binding;
    EXPECT_EQ(key_name(parsed.value().key), c.name);
}

// Among the cases: lowercase input parses to the capital letter; Command and Meta map to Super,
// Control to Ctrl and Option to Alt; a "+" at the end is the key itself; and non-ASCII characters
// are accepted as character keys.
INSTANTIATE_TEST_SUITE_P(
    Table, HotkeyAccepts,
    ::testing::Values(
        Accepted{"Ctrl+Shift+D", kCtrl | kShift, character('D'), "D"}, Accepted{"Ctrl+Shift+C", kCtrl | kShift, character('C'), "C"},
        Accepted{"Ctrl+Shift+X", kCtrl | kShift, character('X'), "X"}, Accepted{"ctrl+shift+d", kCtrl | kShift, character('D'), "D"},
        Accepted{"Alt+Space", kAlt, named(NamedKey::Space), "Space"}, Accepted{"F9", 0, function(9), "F9"},
        Accepted{"Ctrl+Alt+Shift+Super+F24", kCtrl | kAlt | kShift | kSuper, function(24), "F24"},
        Accepted{"Ctrl+Shift+!", kCtrl | kShift, character('!'), "!"}, Accepted{"Ctrl+7", kCtrl, character('7'), "7"},
        Accepted{"Ctrl++", kCtrl, character('+'), "+"}, Accepted{"+", 0, character('+'), "+"}, Accepted{"Alt+-", kAlt, character('-'), "-"},
        Accepted{"Ctrl+Up", kCtrl, named(NamedKey::Up), "Up"}, Accepted{"Ctrl+ArrowLeft", kCtrl, named(NamedKey::Left), "Left"},
        Accepted{"Super+VolumeUp", kSuper, named(NamedKey::VolumeUp), "VolumeUp"},
        Accepted{"Super+AudioVolumeMute", kSuper, named(NamedKey::VolumeMute), "VolumeMute"},
        Accepted{"Ctrl+Enter", kCtrl, named(NamedKey::Enter), "Enter"}, Accepted{"Ctrl+Home", kCtrl, named(NamedKey::Home), "Home"},
        Accepted{"Shift+PageDown", kShift, named(NamedKey::PageDown), "PageDown"},
        Accepted{"Ctrl+Backspace", kCtrl, named(NamedKey::Backspace), "Backspace"},
        Accepted{"Alt+MediaPlayPause", kAlt, named(NamedKey::MediaPlayPause), "MediaPlayPause"},
        Accepted{"Command+K", kSuper, character('K'), "K"}, Accepted{"Control+Option+Meta+K", kCtrl | kAlt | kSuper, character('K'), "K"},
        Accepted{"Ctrl+\xC3\x89", kCtrl, character(U'\u00C9'), "\xC3\x89"},
        Accepted{"Ctrl+\xE2\x82\xAC", kCtrl, character(U'\u20AC'), "\xE2\x82\xAC"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The message must match exactly, quoting the offending part and the whole binding.
struct Rejected {
    const char* binding;
    const char* message;
};

class HotkeyRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(HotkeyRejects, WithAMessageNamingTheProblem) {
    auto parsed = parse_hotkey(GetParam().binding);
    ASSERT_FALSE(parsed.ok()) << GetParam().binding;
    EXPECT_EQ(parsed.error(), GetParam().message);
}

// An empty part before the key is an unknown modifier, which is why "Ctrl++D" fails while "Ctrl++"
// parses. Function keys run from F1 to F24 with no leading zero, and whitespace or malformed UTF-8
// as the key is an unknown key.
INSTANTIATE_TEST_SUITE_P(Table, HotkeyRejects,
                         ::testing::Values(Rejected{"", "Empty shortcut"}, Rejected{"Ctrl+", "Shortcut \"Ctrl+\" has no key"},
                                           Rejected{"Ctrl+Shift", "Shortcut \"Ctrl+Shift\" has no key"},
                                           Rejected{"Hyper+D", "Unknown modifier \"Hyper\" in shortcut \"Hyper+D\""},
                                           Rejected{"+D", "Unknown modifier \"\" in shortcut \"+D\""},
                                           Rejected{"Ctrl++D", "Unknown modifier \"\" in shortcut \"Ctrl++D\""},
                                           Rejected{"++", "Unknown modifier \"\" in shortcut \"++\""},
                                           Rejected{"Ctrl+Dead", "Unknown key \"Dead\" in shortcut \"Ctrl+Dead\""},
                                           Rejected{"Ctrl+F25", "Unknown key \"F25\" in shortcut \"Ctrl+F25\""},
                                           Rejected{"Ctrl+F0", "Unknown key \"F0\" in shortcut \"Ctrl+F0\""},
                                           Rejected{"Ctrl+F01", "Unknown key \"F01\" in shortcut \"Ctrl+F01\""},
                                           Rejected{"Ctrl+ ", "Unknown key \" \" in shortcut \"Ctrl+ \""},
                                           Rejected{"Ctrl+\t", "Unknown key \"\t\" in shortcut \"Ctrl+\t\""},
                                           Rejected{"Ctrl+\xC3", "Unknown key \"\xC3\" in shortcut \"Ctrl+\xC3\""},
                                           Rejected{"Ctrl+\xC0\x80", "Unknown key \"\xC0\x80\" in shortcut \"Ctrl+\xC0\x80\""}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
