/*
 * Registers the configuration commands, all sharing one heap copy of the dependencies. A change is
 * applied to the live record inside AppState::with_config and saved there. After that returns,
 * views get config-changed with the saved record, and the registered effects are told what
 * changed. A failed save is logged by the store and does not fail the command.
 */
#include "config_commands.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "config_store.hpp"
#include "text_clip.hpp"
#include "tray_language.hpp"

namespace quillet {

namespace {

// The record in declaration order, as get_config answers and config-changed carries it.
nlohmann::ordered_json config_json(const AppConfig& config) { return encode_config_for_views(config); }

void broadcast(EventSink& events, const AppConfig& config) {
    auto sent = events.emit_all("config-changed", config_json(config));
    // A failed emit is only logged; the command still succeeds.
    if (!sent) spdlog::warn("Failed to emit config-changed: {}", sent.error());
}

}  // namespace

void add_config_commands(CommandCatalogue& catalogue, ConfigCommandDeps deps) {
    // Each handler holds the shared_ptr, so the dependencies live as long as any registered
    // handler.
    auto d = std::make_shared<ConfigCommandDeps>(std::move(deps));

    catalogue.add("get_config", [d](const CommandCall&) -> Result<nlohmann::ordered_json> { return config_json(d->state->config()); });

    // One field of `general` at a time, set on the live record under the lock,
    // so saves of different fields from different views never undo each other.
    catalogue.add("save_general_field", [d](const CommandCall& call) -> Result<nlohmann::ordered_json> {
        std::string key = call.args.required_string("key");
        const nlohmann::json& value = call.args.required("value");
        std::optional<FieldError> refused;
        bool visibility_changed = false;
        AppConfig saved = d->state->with_config([&](AppConfig& live) {
            // Works on a copy, so a refused key leaves the live record untouched.
            GeneralConfig general = live.general;
            refused = set_general_field(general, key, value);
            if (refused) return live;
            normalise_general(general);
            // Compared before live.general is overwritten.
            visibility_changed = live.general.toolbar_visibility != general.toolbar_visibility;
            live.general = general;
            discard(d->store->save(live), ConfigStore::kFailureIsLogged);
            return live;
        });
        if (refused) {
            spdlog::warn("Refused to save general field {}: {}", quote_clipped(key), refused->detail);
            // A refusal is answered as an ok:false object with a code and the clipped key, not as
            // an Error.
            return nlohmann::ordered_json{{"ok", false}, {"code", field_refusal_code(refused->refusal)}, {"key", clip_text(key)}};
        }
        broadcast(*d->events, saved);
        // Effects run after the broadcast and outside with_config.
        for (auto* e : d->effects) e->general_saved(saved.general);
        if (visibility_changed)
            for (auto* e : d->effects) e->toolbar_visibility_changed(saved.general.toolbar_visibility);
        spdlog::info("General field {} saved", key);
        return nlohmann::ordered_json{{"ok", true}};
    });

    catalogue.add("save_line_widths", [d](const CommandCall& call) -> Result<nlohmann::ordered_json> {
        auto decoded = decode_line_widths(call.args.required("lineWidths"));
        if (!decoded) return Error{decoded.error()};
        LineWidthsConfig widths = decoded.value();
        // Snapped before the comparison, so stroke 4 sent with 3 stored saves nothing and
        // broadcasts nothing.
        snap_line_widths(widths);
        auto saved = d->state->with_config([&](AppConfig& live) -> std::optional<AppConfig> {
            if (live.general.line_widths == widths) return std::nullopt;
            live.general.line_widths = widths;
            discard(d->store->save(live), ConfigStore::kFailureIsLogged);
            return live;
        });
        // Both the unchanged and the saved case answer null.
        if (!saved) return nlohmann::ordered_json(nullptr);
        broadcast(*d->events, *saved);
        spdlog::info("Line widths saved");
        return nlohmann::ordered_json(nullptr);
    });

    catalogue.add("save_locale", [d](const CommandCall& call) -> Result<nlohmann::ordered_json> {
        std::string locale = call.args.required_string("locale");
        // Checked before anything is stored.
        if (!is_locale_tag(locale))
            return Error{fmt::format("invalid locale {}: expected a language tag such as \"en\" or \"zh-CN\"", quote_clipped(locale))};
        // No config-changed is broadcast for the locale; effects only learn whether it is Chinese.
        d->state->with_config([&](AppConfig& live) {
            live.general.locale = locale;
            discard(d->store->save(live), ConfigStore::kFailureIsLogged);
        });
        bool chinese = is_chinese_locale(locale);
        d->state->tray_chinese = chinese;
        for (auto* e : d->effects) e->locale_saved(chinese);
        spdlog::info("Locale changed to {}", locale);
        return nlohmann::ordered_json(nullptr);
    });

    catalogue.add("apply_app_theme", [d](const CommandCall& call) -> Result<nlohmann::ordered_json> {
        // An unknown preference falls back to Dark. The theme is not saved, only passed to the
        // effects.
        auto theme = parse_theme(call.args.required_string("preference")).value_or(ThemePreference::Dark);
        for (auto* e : d->effects) e->theme_applied(theme);
        return nlohmann::ordered_json(nullptr);
    });
}

}  // namespace quillet
