#pragma once
// The desktop's dark/light setting for the views' theme "system": decided
// from the desktop portal's colour-scheme value when it states a preference,
// else from the toolkit palette; announced to the views on every change.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "commands.hpp"
#include "platform/events.hpp"
#include "platform/system_theme_source.hpp"

namespace quillet {

enum class ColorScheme { Unknown, Dark, Light };
enum class SystemThemeOrigin { Portal, Palette };

// Host event carrying "dark" or "light" whenever the desktop's setting changes.
inline constexpr std::string_view kSystemThemeEvent = "system-theme-changed";

// The portal's `color-scheme` value: 1 prefers dark, 2 prefers light, anything else (0 included) states none.
ColorScheme scheme_from_portal(uint32_t value);
// Dark when the window background is darker than its text, light when lighter; equal brightness tells nothing.
ColorScheme scheme_from_palette(const PaletteColours& palette);

struct SystemThemeDecision {
    ColorScheme scheme = ColorScheme::Unknown;  // the apps' setting: the views and the settings window's title bar
    SystemThemeOrigin origin = SystemThemeOrigin::Palette;
    ColorScheme panel = ColorScheme::Unknown;  // the panel's colour: the tray glyph and the taskbar icon
};

// The portal decides when it has answered with a preference; otherwise the palette does.
// The panel has its own reading where the system keeps one, else it is the same.
SystemThemeDecision decide_system_theme(const SystemThemeReadings& readings);

// "dark", "light", or null for Unknown.
nlohmann::ordered_json scheme_json(ColorScheme scheme);

// Lives on the event-loop thread; `get_system_theme` may read it from any thread.
class SystemTheme {
public:
    SystemTheme(SystemThemeSource& source, EventSink& events) : source_(source), events_(events) {}

    // Start-up: takes the current readings and follows the source from then on.
    void start();
    // Adds `get_system_theme` (no arguments): "dark", "light" or null when neither source tells.
    void add_commands(CommandCatalogue& catalogue);

    ColorScheme scheme() const { return scheme_.load(); }
    ColorScheme panel() const { return panel_.load(); }
    // Also told of every later change of either, on the event-loop thread (the tray's glyph follows the panel).
    void on_change(std::function<void(ColorScheme scheme, ColorScheme panel)> listener) { listener_ = std::move(listener); }

private:
    void update(bool settled);

    SystemThemeSource& source_;
    EventSink& events_;
    std::atomic<ColorScheme> scheme_{ColorScheme::Unknown};
    std::atomic<ColorScheme> panel_{ColorScheme::Unknown};
    std::optional<SystemThemeOrigin> logged_origin_;
    std::function<void(ColorScheme, ColorScheme)> listener_;
};

}  // namespace quillet
