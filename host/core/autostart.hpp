#pragma once
// Launch at sign-in: keeps the desktop's start-up list and general.autoStart
// in agreement, and answers the settings view's autostart commands.

#include "app_state.hpp"
#include "commands.hpp"
#include "config_commands.hpp"
#include "config_store.hpp"
#include "platform/autostart.hpp"

namespace quillet {

class AutostartSync : public ConfigEffects {
public:
    // `service` is null in portable mode: a portable copy never registers itself.
    AutostartSync(Autostart* service, AppState& state, ConfigStore& store) : service_(service), state_(state), store_(store) {}

    // Registers or unregisters so that the list matches `desired`; when it
    // still does not, the configuration takes the list's state and is saved.
    // Called at start-up (event-loop thread) and after a saved general field (a command thread).
    void sync(bool desired);

    // supports_autostart, is_autostart_enabled, set_autostart_enabled.
    void add_commands(CommandCatalogue& catalogue);

    void general_saved(const GeneralConfig& general) override { sync(general.auto_start); }
    void theme_applied(ThemePreference) override {}

private:
    bool registered();

    Autostart* service_;
    AppState& state_;
    ConfigStore& store_;
};

}  // namespace quillet
