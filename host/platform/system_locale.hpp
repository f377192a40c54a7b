#pragma once
// The language of the operating system's user interface.

namespace quillet {

class SystemLocale {
public:
    virtual ~SystemLocale() = default;
    // Called once at start-up: whether the system's user-interface language is Chinese.
    virtual bool ui_language_is_chinese() const = 0;
};

}  // namespace quillet
