#pragma once
// Test double for SystemThemeSource: readings the test sets; the portal's
// answer and later changes reach the watcher the way the real source reports them.

#include <functional>

#include "platform/system_theme_source.hpp"

namespace quillet {

class FakeSystemThemeSource : public SystemThemeSource {
public:
    explicit FakeSystemThemeSource(PaletteColours palette) { readings_.palette = palette; }

    SystemThemeReadings read() override { return readings_; }
    void watch(std::function<void()> handler) override { handler_ = std::move(handler); }

    // The portal answers (or announces a change) with this value; none: no portal answers.
    void portal(std::optional<uint32_t> value) {
        readings_.portal = value;
        if (handler_) handler_();
    }
    // The panel's own setting changes (none: the panel follows the apps' setting).
    void panel(std::optional<uint32_t> value) {
        readings_.panel = value;
        if (handler_) handler_();
    }
    // The toolkit's palette changes.
    void palette(PaletteColours palette) {
        readings_.palette = palette;
        if (handler_) handler_();
    }

private:
    SystemThemeReadings readings_;
    std::function<void()> handler_;
};

}  // namespace quillet
