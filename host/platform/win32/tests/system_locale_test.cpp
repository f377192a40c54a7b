#include "platform/win32/system_locale.hpp"

#include <gtest/gtest.h>

#include "child_process.hpp"

namespace quillet::win32 {
namespace {

// Reports this process's answer in its exit code: 1 Chinese, 0 not.
int ui_language_role(const std::vector<std::string>&) { return Win32SystemLocale().ui_language_is_chinese() ? 1 : 0; }

const test_support::RegisterChildRole kUiLanguage("ui-language", ui_language_role);

TEST(Win32SystemLocale, EveryChineseUiLanguageCountsAndNoOther) {
    struct Case {
        LANGID language;
        bool chinese;
    };
    const Case cases[] = {
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), true},   // zh-CN
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), true},  // zh-TW
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), true},     // zh-HK
        {0x7C04, true},                                                 // zh-Hant
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), false},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), false},
        {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_chinese_language(c.language), c.chinese) << std::hex << c.language;
}

// Wine takes a process's user-interface language from the locale of its
// environment, so a helper started with a Chinese one answers for a Chinese system.
TEST(Win32SystemLocale, AnswersWithTheUserInterfaceLanguageOfTheSystem) {
    wchar_t saved[256];
    DWORD had = GetEnvironmentVariableW(L"LC_ALL", saved, 256);
    struct Case {
        const wchar_t* lc_all;
        DWORD chinese;
    };
    for (const auto& c : {Case{L"zh_CN.UTF-8", 1}, Case{L"en_US.UTF-8", 0}, Case{L"zh_TW.UTF-8", 1}}) {
        SetEnvironmentVariableW(L"LC_ALL", c.lc_all);
        test_support::ChildProcess child(test_support::own_executable_path(), "ui-language", {});
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.exit_code(30000), c.chinese) << c.lc_all;
    }
    SetEnvironmentVariableW(L"LC_ALL", had > 0 && had < 256 ? saved : nullptr);
}

}  // namespace
}  // namespace quillet::win32
