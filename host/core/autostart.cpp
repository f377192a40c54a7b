/*
 * Keeps the desktop's start-up registration and general.auto_start in step through the Autostart
 * service, which is null in portable mode. sync compares the desired value with the registered
 * one, tries once to change the registration and reads it again. Only when the two still differ
 * does it write the registered state into the configuration and save it.
 */
#include "autostart.hpp"

#include <spdlog/spdlog.h>

namespace quillet {

bool AutostartSync::registered() {
    auto enabled = service_->is_enabled();
    // A failed read is logged and counted as not registered.
    if (!enabled) {
        spdlog::warn("Failed to read autostart state: {}", enabled.error());
        return false;
    }
    return enabled.value();
}

void AutostartSync::sync(bool desired) {
    if (!service_) {
        spdlog::info("Portable mode: skipping autostart sync");
        return;
    }
    bool actual = registered();
    if (actual != desired) {
        auto changed = desired ? service_->enable() : service_->disable();
        if (!changed && desired) spdlog::warn("Failed to enable autostart: {}", changed.error());
        if (!changed && !desired) spdlog::warn("Failed to disable autostart: {}", changed.error());
        // Read again rather than relying on the change's result, so the decision below rests on
        // what the system reports.
        actual = registered();
    }
    if (actual == desired) return;
    state_.with_config([&](AppConfig& live) {
        // Example: desired is true, enabling fails and the re-read says false, so auto_start
        // becomes false and is saved under the config lock; a record that already says false is
        // not saved again.
        if (live.general.auto_start == actual) return;
        spdlog::info("Autostart preference {} diverged from OS state {}; updating config", desired, actual);
        live.general.auto_start = actual;
        discard(store_.save(live), ConfigStore::kFailureIsLogged);
    });
}

void AutostartSync::add_commands(CommandCatalogue& catalogue) {
    catalogue.add("supports_autostart",
                  [this](const CommandCall&) -> Result<nlohmann::ordered_json> { return nlohmann::ordered_json(service_ != nullptr); });
    catalogue.add("is_autostart_enabled", [this](const CommandCall&) -> Result<nlohmann::ordered_json> {
        // Both portable mode and a failed read answer null rather than false.
        if (!service_) return nlohmann::ordered_json(nullptr);
        auto enabled = service_->is_enabled();
        if (!enabled) {
            spdlog::warn("Failed to read autostart state: {}", enabled.error());
            return nlohmann::ordered_json(nullptr);
        }
        return nlohmann::ordered_json(enabled.value());
    });
    catalogue.add("set_autostart_enabled", [this](const CommandCall& call) -> Result<nlohmann::ordered_json> {
        bool enabled = call.args.required_bool("enabled");
        if (!service_) return Error{"autostart is not available in portable mode"};
        auto changed = enabled ? service_->enable() : service_->disable();
        if (!changed) return Error{changed.error()};
        return nlohmann::ordered_json(nullptr);
    });
}

}  // namespace quillet
