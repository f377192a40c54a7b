/*
 * Checks is_chinese_language against a table of language IDs: the listed Chinese sublanguages and
 * one further Chinese ID must count, while English, Japanese and the neutral ID must not.
 */
#include "platform/win32/system_locale.hpp"

#include <gtest/gtest.h>

namespace quillet::win32 {
namespace {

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
    // Each failure prints the language ID in hexadecimal, so the failing case can be read straight
    // from the message.
    for (const auto& c : cases) EXPECT_EQ(is_chinese_language(c.language), c.chinese) << std::hex << c.language;
}

}  // namespace
}  // namespace quillet::win32
