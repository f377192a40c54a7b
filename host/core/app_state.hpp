#pragma once
// The host's one shared state object. Each part sits behind its own lock,
// held only to copy a value in or out.

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>

#include "config.hpp"
#include "journal.hpp"
#include "overlay_mode.hpp"

namespace quillet {

class AppState {
public:
    AppConfig config() const {
        std::lock_guard lock(config_mutex_);
        return config_;
    }

    void set_config(AppConfig config) {
        std::lock_guard lock(config_mutex_);
        config_ = std::move(config);
    }

    // Runs f on the live record under the configuration lock (read-modify-write and the file write).
    template <class F>
    decltype(auto) with_config(F&& f) {
        std::lock_guard lock(config_mutex_);
        return std::forward<F>(f)(config_);
    }

    // True when the tray menu, its tooltip and the settings title use the Chinese texts.
    std::atomic<bool> tray_chinese{false};

    OverlayMode overlay_mode() const {
        std::lock_guard lock(mode_mutex_);
        return mode_;
    }
    void set_overlay_mode(OverlayMode mode) {
        std::lock_guard lock(mode_mutex_);
        mode_ = mode;
    }

    // Until this point of the monotonic clock, losing the focus does not switch to click-through.
    std::optional<std::chrono::steady_clock::time_point> suppression_deadline() const {
        std::lock_guard lock(deadline_mutex_);
        return deadline_;
    }
    void set_suppression_deadline(std::chrono::steady_clock::time_point deadline) {
        std::lock_guard lock(deadline_mutex_);
        deadline_ = deadline;
    }

    // The host's copy of the overlay view's whiteboard state.
    bool whiteboard() const {
        std::lock_guard lock(whiteboard_mutex_);
        return whiteboard_;
    }
    void set_whiteboard(bool active) {
        std::lock_guard lock(whiteboard_mutex_);
        whiteboard_ = active;
    }

    Journal journal;

private:
    mutable std::mutex config_mutex_;
    AppConfig config_ = default_config();
    mutable std::mutex mode_mutex_;
    OverlayMode mode_ = OverlayMode::Hidden;
    mutable std::mutex deadline_mutex_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    mutable std::mutex whiteboard_mutex_;
    bool whiteboard_ = false;
};

}  // namespace quillet
