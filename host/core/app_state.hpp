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

// A value behind its own lock, held only to copy the value in or out.
template <class T>
class Locked {
public:
    explicit Locked(T value = T{}) : value_(std::move(value)) {}

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    // Runs f on the live value under the lock (a read-modify-write).
    template <class F>
    decltype(auto) with(F&& f) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(value_);
    }

private:
    mutable std::mutex mutex_;
    T value_;
};

class AppState {
public:
    AppConfig config() const { return config_.get(); }
    void set_config(AppConfig config) { config_.set(std::move(config)); }
    // Runs f on the live record under the configuration lock (read-modify-write and the file write).
    template <class F>
    decltype(auto) with_config(F&& f) {
        return config_.with(std::forward<F>(f));
    }

    // True when the tray menu and its tooltip use the Chinese texts (the views choose their own language).
    std::atomic<bool> tray_chinese{false};

    OverlayMode overlay_mode() const { return mode_.get(); }
    void set_overlay_mode(OverlayMode mode) { mode_.set(mode); }

    // Until this point of the monotonic clock, losing the focus does not switch to click-through.
    std::optional<std::chrono::steady_clock::time_point> suppression_deadline() const { return deadline_.get(); }
    void set_suppression_deadline(std::chrono::steady_clock::time_point deadline) { deadline_.set(deadline); }

    // The host's copy of the overlay view's whiteboard state.
    bool whiteboard() const { return whiteboard_.get(); }
    void set_whiteboard(bool active) { whiteboard_.set(active); }

    Journal journal;

private:
    Locked<AppConfig> config_{default_config()};
    Locked<OverlayMode> mode_{OverlayMode::Hidden};
    Locked<std::optional<std::chrono::steady_clock::time_point>> deadline_;
    Locked<bool> whiteboard_{false};
};

}  // namespace quillet
