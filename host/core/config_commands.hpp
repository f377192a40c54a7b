#pragma once
// get_config and the save commands: change the live record, write config.json
// and tell the views.

#include <vector>

#include "app_state.hpp"
#include "commands.hpp"
#include "config_store.hpp"
#include "platform/events.hpp"

namespace quillet {

// What other parts of the app do after a configuration change (tray texts,
// autostart, toolbar placement, settings window). Called after the record is
// stored and no lock is held.
class ConfigEffects {
public:
    virtual ~ConfigEffects() = default;
    virtual void general_saved(const GeneralConfig& general) = 0;
    // After a save of `toolbarVisibility` that changed it (other saves leave the toolbar as it is).
    virtual void toolbar_visibility_changed(ToolbarVisibility) {}
    // After save_locale; `chinese` is the new tray language.
    virtual void locale_saved(bool /*chinese*/) {}
    virtual void theme_applied(ThemePreference theme) = 0;
};

struct ConfigCommandDeps {
    AppState* state;
    EventSink* events;
    ConfigStore* store;
    std::vector<ConfigEffects*> effects;
};

void add_config_commands(CommandCatalogue& catalogue, ConfigCommandDeps deps);

}  // namespace quillet
