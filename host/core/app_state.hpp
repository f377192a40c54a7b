#pragma once
// The host's one shared state object. Each part sits behind its own lock,
// held only to copy a value in or out.

#include <atomic>
#include <mutex>
#include <utility>

#include "config.hpp"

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

private:
    mutable std::mutex config_mutex_;
    AppConfig config_ = default_config();
};

}  // namespace quillet
