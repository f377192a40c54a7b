#pragma once
// Running event handlers so that an exception from one is logged as a warning
// instead of ending the process.

#include <exception>
#include <spdlog/spdlog.h>
#include <string_view>

#include "text_clip.hpp"

namespace quillet {

// Runs f(); what names the handler in the warning ("Event handler {} failed: {}").
template <class F>
void run_guarded(std::string_view what, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        spdlog::warn("Event handler {} failed: {}", what, clip_text(e.what(), kClipErrorBytes));
    } catch (...) {
        spdlog::warn("Event handler {} failed: unknown exception", what);
    }
}

}  // namespace quillet
