#pragma once
#include <windows.h>

#include "platform/system_locale.hpp"

namespace quillet::win32 {

// Whether a language identifier's primary language is Chinese (any region or script).
bool is_chinese_language(LANGID language);

// The language of the Windows user interface (GetUserDefaultUILanguage), which
// the user picks apart from the regional format that QLocale::system() reports.
class Win32SystemLocale : public SystemLocale {
public:
    bool ui_language_is_chinese() const override;
};

}  // namespace quillet::win32
