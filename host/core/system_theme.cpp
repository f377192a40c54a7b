/*
 * Works out the desktop's dark or light setting and keeps it current. decide_system_theme starts
 * from the palette's answer and lets the portal override it when the portal states a preference.
 * SystemTheme::update reruns that on each source notification and stores the results in atomics
 * that get_system_theme reads. It tells the listener and the views only about changes to a known
 * scheme.
 */
#include "system_theme.hpp"

#include <spdlog/spdlog.h>

namespace quillet {

namespace {

// Relative brightness of a colour, with the usual weights for red, green and blue (per mille).
int brightness(const Rgb& c) { return 299 * c.r + 587 * c.g + 114 * c.b; }

const char* origin_name(SystemThemeOrigin origin) { return origin == SystemThemeOrigin::Portal ? "desktop portal" : "Qt palette"; }

}  // namespace

ColorScheme scheme_from_portal(uint32_t value) {
    switch (value) {
        case 1: return ColorScheme::Dark;
        case 2: return ColorScheme::Light;
        default: return ColorScheme::Unknown;
    }
}

ColorScheme scheme_from_palette(const PaletteColours& palette) {
    // The weights sum to 1000, so values run from 0 to 255000: a window of (30,30,30) weighs 30000
    // and text of (220,220,220) weighs 220000, which gives dark.
    int window = brightness(palette.window);
    int text = brightness(palette.window_text);
    if (window == text) return ColorScheme::Unknown;
    return window < text ? ColorScheme::Dark : ColorScheme::Light;
}

SystemThemeDecision decide_system_theme(const SystemThemeReadings& readings) {
    // The palette's answer, even Unknown, stands unless the portal states a preference.
    SystemThemeDecision decision{scheme_from_palette(readings.palette), SystemThemeOrigin::Palette};
    if (readings.portal) {
        auto scheme = scheme_from_portal(*readings.portal);
        if (scheme != ColorScheme::Unknown) decision = {scheme, SystemThemeOrigin::Portal};
    }
    // A panel reading, when present, is used even if it states nothing (0 gives Unknown); only
    // without one does the panel follow the apps' scheme.
    decision.panel = readings.panel ? scheme_from_portal(*readings.panel) : decision.scheme;
    return decision;
}

nlohmann::ordered_json scheme_json(ColorScheme scheme) {
    switch (scheme) {
        case ColorScheme::Dark: return "dark";
        case ColorScheme::Light: return "light";
        case ColorScheme::Unknown: break;
    }
    return nullptr;
}

void SystemTheme::start() {
    // Until the portal has answered the palette stands in; the source is logged once it is known.
    update(false);
    source_.watch([this] { update(true); });
}

void SystemTheme::add_commands(CommandCatalogue& catalogue) {
    catalogue.add("get_system_theme", [this](const CommandCall&) -> Result<nlohmann::ordered_json> { return scheme_json(scheme()); });
}

void SystemTheme::update(bool settled) {
    auto decision = decide_system_theme(source_.read());
    if (settled && logged_origin_ != decision.origin) {
        logged_origin_ = decision.origin;
        spdlog::info("System theme source: {}", origin_name(decision.origin));
    }
    // exchange publishes each new value to other threads and returns the replaced one in the same
    // step.
    auto previous = scheme_.exchange(decision.scheme);
    auto previous_panel = panel_.exchange(decision.panel);
    // A change to Unknown is stored but not announced, so Dark followed by Unknown sends nothing.
    bool scheme_changed = previous != decision.scheme && decision.scheme != ColorScheme::Unknown;
    bool panel_changed = previous_panel != decision.panel && decision.panel != ColorScheme::Unknown;
    if (scheme_changed) spdlog::info("System theme is {}", decision.scheme == ColorScheme::Dark ? "dark" : "light");
    if ((scheme_changed || panel_changed) && listener_) listener_(decision.scheme, decision.panel);
    // The views' event follows only the apps' scheme; a change to the panel alone reaches just the
    // listener.
    if (!scheme_changed) return;
    auto sent = events_.emit_all(kSystemThemeEvent, scheme_json(decision.scheme));
    if (!sent) spdlog::warn("Failed to emit {}: {}", kSystemThemeEvent, sent.error());
}

}  // namespace quillet
