/*
 * Parses each binding with parse_hotkey and checks its text in two desktop forms. Both forms put
 * modifiers in the order Ctrl, Alt, Shift, Super, whatever the binding's order. The portal form
 * writes modifiers in capitals and Super as LOGO. A letter becomes lower case, punctuation and
 * named keys become keysym names such as exclam, Page_Up, Return or an XF86 media name. A
 * non-ASCII character becomes U followed by four hex digits of its code point.
 */
#include <gtest/gtest.h>

#include "core/desktop_key_text.hpp"
#include "core/hotkey_text.hpp"

using namespace quillet;

namespace {

struct Case {
    const char* binding;
    const char* trigger;      // the portal's form
    const char* accelerator;  // GNOME's form
};

class DesktopKeyText : public ::testing::TestWithParam<Case> {};

TEST_P(DesktopKeyText, BindingsInTheDesktopsForms) {
    const auto& c = GetParam();
    auto hotkey = parse_hotkey(c.binding);
    // A binding that does not parse stops only its own parameter row.
    ASSERT_TRUE(hotkey.ok()) << c.binding;
    EXPECT_EQ(portal_trigger(hotkey.value()), c.trigger) << c.binding;
    EXPECT_EQ(gnome_accelerator(hotkey.value()), c.accelerator) << c.binding;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DesktopKeyText,
    ::testing::Values(Case{"Ctrl+Shift+D", "CTRL+SHIFT+d", "<Control><Shift>d"},
                      // Modifiers in one order whatever order the binding names them.
                      Case{"Super+Shift+Alt+Ctrl+X", "CTRL+ALT+SHIFT+LOGO+x", "<Control><Alt><Shift><Super>x"}, Case{"F9", "F9", "F9"},
                      Case{"Alt+F24", "ALT+F24", "<Alt>F24"}, Case{"Ctrl+7", "CTRL+7", "<Control>7"},
                      Case{"Alt+Space", "ALT+space", "<Alt>space"}, Case{"Ctrl+Shift+!", "CTRL+SHIFT+exclam", "<Control><Shift>exclam"},
                      Case{"Ctrl++", "CTRL+plus", "<Control>plus"}, Case{"Alt+-", "ALT+minus", "<Alt>minus"},
                      Case{"Ctrl+/", "CTRL+slash", "<Control>slash"}, Case{"Ctrl+PageUp", "CTRL+Page_Up", "<Control>Page_Up"},
                      Case{"Ctrl+Enter", "CTRL+Return", "<Control>Return"}, Case{"Backspace", "BackSpace", "BackSpace"},
                      Case{"VolumeUp", "XF86AudioRaiseVolume", "XF86AudioRaiseVolume"},
                      Case{"Ctrl+MediaPlayPause", "CTRL+XF86AudioPlay", "<Control>XF86AudioPlay"},
                      Case{"Ctrl+é", "CTRL+U00E9", "<Control>U00E9"}));

}  // namespace
