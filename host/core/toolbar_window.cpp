/*
 * Drives the toolbar window through the window service. ensure creates it lazily, and synchronise
 * shows or hides it. keep_inside_monitor and popup place it using the overlay's monitor and the
 * pure placement functions, and place_from_view applies the view's own requests. has_content_ and
 * show_pending_ hold a show back until the view has sized the window. Each move emits
 * toolbar-window-positioned, and every visible show restacks the toolbar above the overlay.
 */
#include "toolbar_window.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "geometry_json.hpp"

namespace quillet {

namespace {

bool always_visible(const AppState& state) { return state.config().general.toolbar_visibility == ToolbarVisibility::Always; }

// Largest window side, in physical pixels, the view may ask for.
constexpr double kMaxViewExtent = 16384;

// Turns NaN or infinity into "not given", so a bad coordinate counts like a missing one.
std::optional<double> finite(std::optional<double> v) {
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

}  // namespace

void ToolbarWindow::ensure() {
    // Creation runs once. If it fails, no window exists, and callers check exists again after
    // calling ensure.
    if (windows_.exists(kToolbarLabel)) return;
    WindowDefinition definition;
    definition.label = std::string(kToolbarLabel);
    definition.page = "index.html#toolbar";
    definition.title = "Quillet";
    definition.logical_width = toolbar::kWindowLogicalWidth;
    definition.logical_height = toolbar::kWindowLogicalHeight;
    // Using the toolbar leaves the keyboard with the overlay while drawing, and with the
    // presenter's application in click-through mode.
    definition.takes_focus = false;
    auto created = windows_.create(definition);
    if (!created) {
        spdlog::warn("Failed to create toolbar window: {}", created.error());
        return;
    }
    if (auto monitor = monitor_under_cursor(screens_)) windows_.set_position(kToolbarLabel, toolbar::first_position(*monitor));
    windows_.set_always_on_top(kToolbarLabel, true);
    windows_.set_ignore_cursor_events(kToolbarLabel, false);
}

void ToolbarWindow::synchronise(bool show) {
    ensure();
    if (!windows_.exists(kToolbarLabel)) return;
    // A show asked for before the view has sized the window is only remembered; a hide clears that
    // memory.
    show_pending_ = show && !has_content_;
    if (!show) {
        windows_.hide(kToolbarLabel);
        return;
    }
    if (show_pending_) return;
    windows_.show(kToolbarLabel);
    windows_.set_always_on_top(kToolbarLabel, true);
    windows_.set_ignore_cursor_events(kToolbarLabel, false);
    // Only in always-visible mode is the remembered position pulled back inside the overlay's
    // monitor.
    if (always_visible(state_)) keep_inside_monitor();
    raise_above_overlay();
}

void ToolbarWindow::keep_inside_monitor() {
    auto bounds = overlay_.monitor_logical_bounds();
    if (!bounds) return;
    double overlay_scale = overlay_.scale();
    double toolbar_scale = usable_scale(windows_.scale_factor(kToolbarLabel));
    auto position = windows_.outer_position(kToolbarLabel);
    if (!position) return;
    // The stored position is physical in the toolbar's own scale, so dividing gives logical pixels
    // to clamp against the overlay's monitor.
    toolbar::Point current{position->x / toolbar_scale, position->y / toolbar_scale};
    std::optional<double> window_height;
    if (auto size = windows_.outer_size(kToolbarLabel)) window_height = size->height / toolbar_scale;
    double h = toolbar::panel_height(std::nullopt, window_height);
    auto clamped = toolbar::clamp_into(current, *bounds, h);
    // A correction under 0.5 logical pixels on both axes is skipped, so rounding cannot cause
    // repeated moves.
    if (!toolbar::worth_moving(current, clamped)) return;
    windows_.set_position(kToolbarLabel, {round_i32(clamped.x * overlay_scale), round_i32(clamped.y * overlay_scale)});
    emit_positioned();
}

void ToolbarWindow::raise_above_overlay() {
    // This acts only when the service reports the window visible; an unknown state counts as
    // hidden.
    if (!windows_.exists(kToolbarLabel) || windows_.is_visible(kToolbarLabel) != true) return;
    bool overlay = windows_.exists(kOverlayLabel);
    // The overlay is made topmost and raised first, so the toolbar, raised last, ends directly
    // above it.
    if (overlay) windows_.set_always_on_top(kOverlayLabel, true);
    windows_.set_always_on_top(kToolbarLabel, true);
    if (overlay) windows_.raise_topmost(kOverlayLabel);
    windows_.raise_topmost(kToolbarLabel);
}

void ToolbarWindow::popup(const PopupRequest& request) {
    if (!request.visible) {
        synchronise(false);
        return;
    }
    auto x = finite(request.x);
    auto y = finite(request.y);
    // Without both finite coordinates, the popup is shown wherever the window already is.
    if (x && y) {
        ensure();
        if (windows_.exists(kToolbarLabel)) {
            auto bounds = overlay_.monitor_logical_bounds();
            std::optional<double> window_height;
            auto toolbar_scale = usable_scale(windows_.scale_factor(kToolbarLabel));
            if (auto size = windows_.outer_size(kToolbarLabel)) window_height = size->height / toolbar_scale;
            // The height comes from the request, else the window, else the default. It is then cut
            // to the monitor, so clamp_into can keep the whole panel inside.
            double h = toolbar::panel_height(finite(request.height), window_height);
            if (bounds) h = toolbar::fit_height(h, *bounds);
            toolbar::Point requested{*x, *y};
            // With no monitor bounds, the requested point is used unclamped.
            auto clamped = bounds ? toolbar::clamp_into(requested, *bounds, h) : requested;
            double overlay_scale = overlay_.scale();
            state_.journal.record("ui", "toolbar popup positioned",
                                  nlohmann::json{{"requested", {{"x", requested.x}, {"y", requested.y}}},
                                                 {"clamped", {{"x", clamped.x}, {"y", clamped.y}}},
                                                 {"panelHeight", h},
                                                 {"monitorBounds", nlohmann::json(monitor_bounds_json(bounds))},
                                                 {"overlayScale", overlay_scale}});
            windows_.place_topmost(kToolbarLabel, toolbar::popup_rect(clamped, h, overlay_scale));
            emit_positioned();
            raise_above_overlay();
        }
    }
    // This may still only mark the show as pending when the view has not sized the window yet.
    synchronise(true);
    // The suppression deadline starts 800 ms after the popup, whether or not the popup was placed.
    state_.set_suppression_deadline(loop_.now() + toolbar::kPopupSuppression);
}

void ToolbarWindow::place_from_view(const ViewPlacement& placement) {
    if (!windows_.exists(kToolbarLabel)) return;
    double scale = usable_scale(windows_.scale_factor(kToolbarLabel));
    auto x = finite(placement.x);
    auto y = finite(placement.y);
    auto width = finite(placement.width);
    auto height = finite(placement.height);
    bool move = x && y;
    bool resize = width && height;
    // The rectangle asked for, with what is not asked for as the window has it now.
    PhysicalRect rect{0, 0, 1, 1};
    if (auto position = windows_.outer_position(kToolbarLabel)) rect.x = position->x, rect.y = position->y;
    if (auto size = windows_.outer_size(kToolbarLabel)) rect.width = size->width, rect.height = size->height;
    if (move) rect.x = round_i32(*x * scale), rect.y = round_i32(*y * scale);
    // Example: 330 logical at scale 1.5 gives 495; 0 or negative sizes become 1, and huge ones
    // become 16384.
    auto extent = [scale](double v) { return static_cast<uint32_t>(std::clamp(std::round(v * scale), 1.0, kMaxViewExtent)); };
    if (resize) rect.width = extent(*width), rect.height = extent(*height);
    // It stays on the monitor under its top-left corner (or the nearest one), no larger than that monitor.
    auto monitors = screens_.monitors();
    if (auto monitor = monitor_at(monitors, {rect.x, rect.y})) rect = fit_inside(rect, *monitor);
    if (move) windows_.set_position(kToolbarLabel, {rect.x, rect.y});
    // A move alone does not count as content and cannot release a waiting show.
    if (!resize) return;
    windows_.set_size(kToolbarLabel, {rect.width, rect.height});
    has_content_ = true;
    // Leaving drawing hides the window directly: a show still waiting then lapses.
    bool show = show_pending_ && state_.overlay_mode() != OverlayMode::Hidden;
    show_pending_ = false;
    if (show) synchronise(true);
}

std::optional<ToolbarGeometry> ToolbarWindow::geometry() const {
    auto position = windows_.outer_position(kToolbarLabel);
    auto size = windows_.outer_size(kToolbarLabel);
    // Both parts are needed; a window that reports only one gives nothing.
    if (!position || !size) return std::nullopt;
    return ToolbarGeometry{*position, *size, usable_scale(windows_.scale_factor(kToolbarLabel))};
}

void ToolbarWindow::emit_positioned() {
    auto sent = events_.emit_all("toolbar-window-positioned", nullptr);
    if (!sent) spdlog::warn("Failed to emit toolbar-window-positioned: {}", sent.error());
}

}  // namespace quillet
