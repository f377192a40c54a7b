/*
 * Tests how the light or dark choice for the taskbar and the apps is read from the registry and
 * followed as it changes. taskbar_is_light is checked as a pure function of high contrast, menu
 * colour and the stored value. The other tests write real values under the Personalize key through
 * a small helper that cleans up after itself, then read them with RegistryThemeSource. They map
 * each reading through decide_system_theme to a colour scheme and a tray glyph. The watch test
 * pumps messages so reports can reach the test thread, and counts them to show which value changes
 * cause one.
 */
#include "platform/win32/registry_theme_source.hpp"

#include <gtest/gtest.h>

#include "core/system_theme.hpp"
#include "core/tray.hpp"
#include "message_pump.hpp"

namespace quillet::win32 {
namespace {

using test_support::pump_for;
using test_support::pump_until;

TEST(Win32TaskbarTheme, HighContrastDecidesByTheMenuColourElseTheRegistry) {
    struct Case {
        bool high_contrast;
        Rgb menu;
        std::optional<DWORD> light_value;
        bool light;
    };
    // In high contrast the registry value is ignored and the menu's weighted brightness decides; a
    // grey g scores 1000 * g, and light means above 127999, so 128 is the first light grey.
    // Without high contrast only the value counts: non-zero is light, and zero or missing is dark.
    const Case cases[] = {
        {true, {255, 255, 255}, 0, true},   // white menu: light, whatever the registry says
        {true, {0, 0, 0}, 1, false},        // black menu: dark
        {true, {128, 128, 128}, 0, true},   // 1000 * 128 = 128000 > 127999
        {true, {127, 127, 127}, 1, false},  // 127000
        {true, {255, 0, 0}, 1, false},      // 299 * 255 = 76245: red reads dark
        {true, {0, 255, 0}, 0, true},       // 587 * 255 = 149685: green reads light
        {false, {0, 0, 0}, 1, true},
        {false, {255, 255, 255}, 0, false},
        {false, {255, 255, 255}, std::nullopt, false},  // missing counts as dark
        {false, {0, 0, 0}, 7, true},                    // any non-zero value is light
    };
    for (const auto& c : cases) {
        EXPECT_EQ(taskbar_is_light(c.high_contrast, c.menu, c.light_value), c.light)
            << "high contrast " << c.high_contrast << ", menu " << int(c.menu.r) << "," << int(c.menu.g) << "," << int(c.menu.b)
            << ", value " << (c.light_value ? std::to_string(*c.light_value) : "missing");
    }
}

// Writes the Personalize key's values in the test prefix's registry.
class Personalize {
public:
    Personalize() {
        // Creates the key if it is absent; KEY_SET_VALUE covers both the sets and the deletes
        // below.
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    // Deletes each of the three values any test here writes, so one case's values do not reach the
    // next; the error from deleting a value that was never set is ignored.
    ~Personalize() {
        RegDeleteValueW(key_, L"SystemUsesLightTheme");
        RegDeleteValueW(key_, L"AppsUseLightTheme");
        RegDeleteValueW(key_, L"ColorPrevalence");
        RegCloseKey(key_);
    }
    void set(const wchar_t* name, DWORD value) {
        ASSERT_EQ(RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value), ERROR_SUCCESS);
    }

private:
    HKEY key_ = nullptr;
};

// Both helpers read the registry afresh through source.read(); glyph_of keeps the panel half of
// the decision as a tray glyph, and apps_of keeps the scheme half.
TrayGlyph glyph_of(RegistryThemeSource& source) { return glyph_for_panel(decide_system_theme(source.read()).panel); }
ColorScheme apps_of(RegistryThemeSource& source) { return decide_system_theme(source.read()).scheme; }

TEST(Win32RegistryThemeSource, TheAppsFollowTheirOwnValueAndTheGlyphTheTaskbars) {
    struct Case {
        std::optional<DWORD> apps, taskbar;
        ColorScheme scheme;
        TrayGlyph glyph;
    };
    // The glyph contrasts with the taskbar, whatever the apps' value is: a dark taskbar gives
    // White and a light one Black.
    const Case cases[] = {
        {1, 0, ColorScheme::Light, TrayGlyph::White},  // Windows' default: light apps, dark taskbar
        {0, 1, ColorScheme::Dark, TrayGlyph::Black},
        {1, 1, ColorScheme::Light, TrayGlyph::Black},
        {std::nullopt, std::nullopt, ColorScheme::Dark, TrayGlyph::White},  // missing counts as dark
    };
    for (const auto& c : cases) {
        // A fresh helper for each case, so its destructor clears the values before the next case;
        // the last case, with both values missing, relies on that.
        Personalize personalize;
        if (c.apps) personalize.set(L"AppsUseLightTheme", *c.apps);
        if (c.taskbar) personalize.set(L"SystemUsesLightTheme", *c.taskbar);
        RegistryThemeSource source;
        EXPECT_EQ(apps_of(source), c.scheme) << "apps " << c.apps.value_or(99) << ", taskbar " << c.taskbar.value_or(99);
        EXPECT_EQ(glyph_of(source), c.glyph) << "apps " << c.apps.value_or(99) << ", taskbar " << c.taskbar.value_or(99);
    }
}

TEST(Win32RegistryThemeSource, BothValuesAreFollowedAndOtherValuesAreNot) {
    Personalize personalize;
    personalize.set(L"SystemUsesLightTheme", 0);
    RegistryThemeSource source;
    int reports = 0;
    source.watch([&] { ++reports; });
    // One report comes after watch starts and before any change, so each count below is one more
    // than the changes made so far.
    ASSERT_TRUE(pump_until([&] { return reports == 1; })) << "no first report";
    EXPECT_EQ(glyph_of(source), TrayGlyph::White);

    personalize.set(L"SystemUsesLightTheme", 1);
    ASSERT_TRUE(pump_until([&] { return reports == 2; })) << "the switch to light was not reported";
    EXPECT_EQ(glyph_of(source), TrayGlyph::Black);

    // The apps' value lives under the same key: the views follow it, the glyph stays.
    personalize.set(L"AppsUseLightTheme", 1);
    ASSERT_TRUE(pump_until([&] { return reports == 3; })) << "the apps' switch to light was not reported";
    EXPECT_EQ(apps_of(source), ColorScheme::Light);
    EXPECT_EQ(glyph_of(source), TrayGlyph::Black);

    // Another value under the key (the accent colour on the taskbar) changes neither.
    personalize.set(L"ColorPrevalence", 1);
    // A fixed wait rather than pump_until, since the check is that no report arrives; 500 ms is
    // the time given for one to appear.
    pump_for(std::chrono::milliseconds(500));
    EXPECT_EQ(reports, 3);

    personalize.set(L"SystemUsesLightTheme", 0);
    ASSERT_TRUE(pump_until([&] { return reports == 4; })) << "the switch back to dark was not reported";
    EXPECT_EQ(glyph_of(source), TrayGlyph::White);
    // Switching the taskbar back leaves the apps at light, which shows that the scheme and the
    // glyph are decided separately.
    EXPECT_EQ(apps_of(source), ColorScheme::Light);
}

}  // namespace
}  // namespace quillet::win32
