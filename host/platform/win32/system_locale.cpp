/*
 * PRIMARYLANGID drops the sublanguage, so every Chinese region and script variant counts as
 * Chinese.
 */
#include "system_locale.hpp"

namespace quillet::win32 {

bool is_chinese_language(LANGID language) { return PRIMARYLANGID(language) == LANG_CHINESE; }

bool Win32SystemLocale::ui_language_is_chinese() const { return is_chinese_language(GetUserDefaultUILanguage()); }

}  // namespace quillet::win32
