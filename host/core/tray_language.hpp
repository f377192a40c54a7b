#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// True for a locale text of at least two characters beginning with "zh".
inline bool is_chinese_locale(std::string_view locale) { return locale.size() >= 2 && locale.substr(0, 2) == "zh"; }

// The tray language at start-up: the saved locale when set; otherwise LANG
// (or LANGUAGE when LANG is unset) when it begins with "zh"; otherwise the
// system's user-interface language.
inline bool decide_tray_chinese(const std::optional<std::string>& saved_locale, const std::optional<std::string>& lang,
                                const std::optional<std::string>& language, bool system_ui_chinese) {
    if (saved_locale) return is_chinese_locale(*saved_locale);
    const auto& env = lang ? lang : language;
    if (env && is_chinese_locale(*env)) return true;
    return system_ui_chinese;
}

}  // namespace quillet
