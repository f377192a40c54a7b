/*
 * Answers SystemLocale from Qt's view of the system locale.
 */
#pragma once
#include "platform/system_locale.hpp"

namespace quillet {

class QtSystemLocale : public SystemLocale {
public:
    bool ui_language_is_chinese() const override;
};

}  // namespace quillet
