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
    const Case cases[] = {
        {true, {255, 255, 255}, 0, true},     // white menu: light, whatever the registry says
        {true, {0, 0, 0}, 1, false},          // black menu: dark
        {true, {128, 128, 128}, 0, true},     // 1000 * 128 = 128000 > 127999
        {true, {127, 127, 127}, 1, false},    // 127000
        {true, {255, 0, 0}, 1, false},        // 299 * 255 = 76245: red reads dark
        {true, {0, 255, 0}, 0, true},         // 587 * 255 = 149685: green reads light
        {false, {0, 0, 0}, 1, true},
        {false, {255, 255, 255}, 0, false},
        {false, {255, 255, 255}, std::nullopt, false},  // missing counts as dark
        {false, {0, 0, 0}, 7, true},                     // any non-zero value is light
    };
    for (const auto& c : cases) {
        EXPECT_EQ(taskbar_is_light(c.high_contrast, c.menu, c.light_value), c.light)
            << "high contrast " << c.high_contrast << ", menu " << int(c.menu.r) << "," << int(c.menu.g) << ","
            << int(c.menu.b) << ", value " << (c.light_value ? std::to_string(*c.light_value) : "missing");
    }
}

// Writes the Personalize key's values in the test prefix's registry.
class Personalize {
public:
    Personalize() {
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    ~Personalize() {
        RegDeleteValueW(key_, L"SystemUsesLightTheme");
        RegDeleteValueW(key_, L"AppsUseLightTheme");
        RegCloseKey(key_);
    }
    void set(const wchar_t* name, DWORD value) {
        ASSERT_EQ(RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value), ERROR_SUCCESS);
    }

private:
    HKEY key_ = nullptr;
};

TrayGlyph glyph_of(RegistryThemeSource& source) { return glyph_for_panel(decide_system_theme(source.read()).scheme); }

TEST(Win32RegistryThemeSource, TheTaskbarValueSwapsTheGlyphAndOtherValuesDoNot) {
    Personalize personalize;
    personalize.set(L"SystemUsesLightTheme", 0);
    RegistryThemeSource source;
    int reports = 0;
    source.watch([&] { ++reports; });
    ASSERT_TRUE(pump_until([&] { return reports == 1; })) << "no first report";
    EXPECT_EQ(glyph_of(source), TrayGlyph::White);

    personalize.set(L"SystemUsesLightTheme", 1);
    ASSERT_TRUE(pump_until([&] { return reports == 2; })) << "the switch to light was not reported";
    EXPECT_EQ(glyph_of(source), TrayGlyph::Black);

    // The apps' value lives under the same key; the taskbar's setting did not change.
    personalize.set(L"AppsUseLightTheme", 0);
    pump_for(std::chrono::milliseconds(500));
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(glyph_of(source), TrayGlyph::Black);

    personalize.set(L"SystemUsesLightTheme", 0);
    ASSERT_TRUE(pump_until([&] { return reports == 3; })) << "the switch back to dark was not reported";
    EXPECT_EQ(glyph_of(source), TrayGlyph::White);
}

}  // namespace
}  // namespace quillet::win32
