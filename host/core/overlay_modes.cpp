#include "overlay_modes.hpp"

#include <utility>

#include <spdlog/spdlog.h>

namespace quillet {

void OverlayModes::toggle_drawing() {
    if (!view_started_) {
        // Announced now, the switch would reach no view: the overlay would cover the screen and take
        // the mouse with nothing drawn on it, and the press would seem lost. A second press cancels it.
        toggle_waiting_ = !toggle_waiting_;
        // A press made while the user waits goes to the overlay once it is shown, not to the window beneath.
        if (toggle_waiting_ && windows_.exists(kOverlayLabel))
            windows_.catch_pointer_for(kOverlayLabel);
        else
            windows_.release_caught_pointer();
        spdlog::info("Drawing toggle waits for the overlay view");
        return;
    }
    if (state_.overlay_mode() != OverlayMode::Hidden) {
        exit_drawing();
        return;
    }
    state_.set_suppression_deadline(loop_.now() + kDrawingStartSuppression);
    state_.set_overlay_mode(OverlayMode::Drawing);
    bool preserve = state_.config().general.preserve_drawings;
    if (windows_.exists(kOverlayLabel)) {
        // Showing can take a tenth of a second on a busy machine; a stroke begun meanwhile is the overlay's.
        windows_.catch_pointer_for(kOverlayLabel);
        overlay_.place_on_cursor_monitor();
        if (!preserve) {
            auto sent = events_.emit_all("clear-drawing", nullptr);
            if (!sent) spdlog::warn("Failed to emit clear-drawing: {}", sent.error());
        }
        fallback_.before_drawing_shown();
        overlay_.apply_transparency();
        windows_.show(kOverlayLabel);
        windows_.set_ignore_cursor_events(kOverlayLabel, false);
        windows_.set_always_on_top(kOverlayLabel, true);
        overlay_.apply_transparency();
        overlay_.apply_transparency();
        overlay_.emit_geometry_changed();
        overlay_.start_geometry_refresh();
    }
    toolbar_.synchronise(state_.config().general.toolbar_visibility == ToolbarVisibility::Always);
    windows_.focus(kOverlayLabel);
    toolbar_.raise_above_overlay();
    if (auto monitor = overlay_.confinement_monitor()) confinement_.set(*monitor);
    confinement_.apply();
    announce(OverlayMode::Drawing);
    spdlog::info("Drawing mode activated");
}

void OverlayModes::overlay_view_started() {
    if (view_started_) return;
    view_started_ = true;
    if (std::exchange(toggle_waiting_, false)) toggle_drawing();
    for (auto& work : std::exchange(after_start_, {})) work();
}

void OverlayModes::when_view_started(std::function<void()> work) {
    if (view_started_)
        work();
    else
        after_start_.push_back(std::move(work));
}

void OverlayModes::exit_drawing() {
    if (state_.overlay_mode() == OverlayMode::Hidden) return;
    windows_.release_caught_pointer();
    confinement_.release_and_clear();
    state_.set_overlay_mode(OverlayMode::Hidden);
    state_.set_whiteboard(false);
    windows_.set_ignore_cursor_events(kOverlayLabel, true);
    windows_.hide(kOverlayLabel);
    fallback_.drawing_ended();
    windows_.hide(kToolbarLabel);
    announce(OverlayMode::Hidden);
}

void OverlayModes::enter_penetration() {
    if (state_.overlay_mode() != OverlayMode::Drawing || state_.whiteboard()) return;
    state_.set_overlay_mode(OverlayMode::Penetration);
    windows_.release_caught_pointer();
    windows_.set_ignore_cursor_events(kOverlayLabel, true);
    fallback_.penetration_started();
    confinement_.release();
    toolbar_.raise_above_overlay();
    announce(OverlayMode::Penetration);
}

void OverlayModes::exit_penetration() {
    if (state_.overlay_mode() != OverlayMode::Penetration) return;
    state_.set_overlay_mode(OverlayMode::Drawing);
    fallback_.penetration_ending();
    windows_.set_ignore_cursor_events(kOverlayLabel, false);
    windows_.set_always_on_top(kOverlayLabel, true);
    windows_.focus(kOverlayLabel);
    toolbar_.raise_above_overlay();
    confinement_.apply();
    announce(OverlayMode::Drawing);
}

void OverlayModes::toggle_penetration() {
    switch (state_.overlay_mode()) {
        case OverlayMode::Drawing: enter_penetration(); break;
        case OverlayMode::Penetration: exit_penetration(); break;
        case OverlayMode::Hidden: break;
    }
}

void OverlayModes::suppress(uint64_t duration_ms) {
    auto now = loop_.now();
    // Past the clock's range the deadline stays at its far end.
    auto room = std::chrono::duration_cast<std::chrono::milliseconds>(EventLoop::Clock::time_point::max() - now);
    auto deadline = duration_ms >= static_cast<uint64_t>(room.count()) ? EventLoop::Clock::time_point::max()
                                                                       : now + std::chrono::milliseconds{static_cast<int64_t>(duration_ms)};
    state_.set_suppression_deadline(deadline);
}

void OverlayModes::set_whiteboard(bool active) { state_.set_whiteboard(active); }

void OverlayModes::set_overlay_ignore_cursor_events(bool ignore) {
    if (state_.overlay_mode() != OverlayMode::Drawing) return;
    if (ignore) windows_.release_caught_pointer();
    windows_.set_ignore_cursor_events(kOverlayLabel, ignore);
    toolbar_.raise_above_overlay();
}

void OverlayModes::on_window_event(std::string_view label, WindowEvent event) {
    bool overlay = label == kOverlayLabel;
    switch (event) {
        case WindowEvent::CloseRequested:
            if (overlay) {
                // Hiding the overlay by hand ends drawing, so the cursor is not left confined.
                windows_.hide(label);
                exit_drawing();
            } else if (label == kToolbarLabel) {
                windows_.hide(label);
            }
            break;
        case WindowEvent::ScaleChanged:
        case WindowEvent::FocusGained:
            if (overlay) overlay_.apply_transparency();
            break;
        case WindowEvent::FocusLost:
            if (overlay) on_focus_lost();
            break;
        case WindowEvent::FocusReleased:
            // A window of the app (the colour dialog, say) gave the focus up by closing: while
            // drawing it comes back to the overlay instead of falling to the application beneath.
            if (state_.overlay_mode() == OverlayMode::Drawing) windows_.focus(kOverlayLabel);
            break;
        case WindowEvent::ViewRestarted: break;
    }
}

void OverlayModes::announce(OverlayMode mode) {
    auto sent = events_.emit_all("overlay-mode-changed", std::string(overlay_mode_name(mode)));
    if (!sent) spdlog::warn("Failed to emit overlay-mode-changed: {}", sent.error());
}

bool OverlayModes::focus_loss_applies() const {
    if (state_.overlay_mode() != OverlayMode::Drawing) return false;
    if (auto deadline = state_.suppression_deadline(); deadline && loop_.now() < *deadline) return false;
    if (windows_.exists(kToolbarLabel) && windows_.is_focused(kToolbarLabel) == true) return false;
    return true;
}

void OverlayModes::on_focus_lost() {
    if (!focus_loss_applies()) return;
    loop_.post_after(kFocusLossDelay, [this] {
        if (!focus_loss_applies()) return;
        state_.journal.record("action", "toggle penetration requested", nlohmann::json{{"reason", "focus-loss"}});
        enter_penetration();
    });
}

}  // namespace quillet
