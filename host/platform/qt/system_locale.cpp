/*
 * Tells whether the system locale's language is Chinese, whatever its script or country.
 */
#include "system_locale.hpp"

#include <QLocale>

namespace quillet {

bool QtSystemLocale::ui_language_is_chinese() const { return QLocale::system().language() == QLocale::Chinese; }

}  // namespace quillet
