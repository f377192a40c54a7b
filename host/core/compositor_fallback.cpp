/*
 * Keeps the overlay usable when no compositing manager runs. While drawing, the overlay carries a
 * screen capture of its own area as a backdrop; in click-through mode it is hidden instead.
 * running_ follows the compositor, backdrop_ records whether a backdrop is set, and
 * hidden_for_penetration_ records whether click-through hid the overlay. A recapture hides the
 * overlay and a visible toolbar, waits kBackdropHideSettle on the event loop, then captures and
 * shows them again. Each recapture gets a number in recapture_, so a cancelled or superseded
 * callback does nothing.
 */
#include "compositor_fallback.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

namespace quillet {

void CompositorFallback::start() {
    // The state is read once before watching, so the hooks act on it before the first change is
    // reported.
    running_ = compositor_.running();
    if (!running_) spdlog::info("No compositing manager is running");
    compositor_.watch([this](bool running) { on_compositor_changed(running); });
}

void CompositorFallback::before_drawing_shown() {
    if (running_) {
        drop_backdrop();
        return;
    }
    take_backdrop();
}

void CompositorFallback::penetration_started() {
    // With a compositing manager the overlay stays shown and see-through during click-through.
    if (running_) return;
    // Passing true shows again a toolbar hidden for a pending recapture, since the overlay now
    // stays hidden.
    cancel_recapture(true);
    windows_.hide(kOverlayLabel);
    drop_backdrop();
    hidden_for_penetration_ = true;
}

void CompositorFallback::penetration_ending() {
    if (!hidden_for_penetration_) return;
    hidden_for_penetration_ = false;
    // Only a visibility that compares equal to true takes the recapture path.
    if (windows_.exists(kToolbarLabel) && windows_.is_visible(kToolbarLabel) == true) {
        // The toolbar would be in the picture, left behind wherever it moves next: both come back once it is taken.
        start_recapture();
        return;
    }
    take_backdrop();
    // A window mapped anew may lose the focus for a moment, as at drawing start.
    suppress_focus_loss();
    windows_.show(kOverlayLabel);
}

void CompositorFallback::drawing_ended() {
    cancel_recapture(false);
    hidden_for_penetration_ = false;
    drop_backdrop();
}

void CompositorFallback::on_compositor_changed(bool running) {
    // A repeated report of the state already known is ignored.
    if (running == running_) return;
    running_ = running;
    spdlog::info(running ? "Compositing manager started" : "Compositing manager stopped");
    switch (state_.overlay_mode()) {
        case OverlayMode::Hidden: break;
        case OverlayMode::Drawing:
            // When the compositing manager is lost mid-drawing, the overlay is hidden and
            // recaptured so its backdrop shows what lies beneath.
            if (!running) {
                start_recapture();
                break;
            }
            // When the compositing manager returns before a pending recapture has run, the
            // recapture is cancelled and the overlay and toolbar are shown at once.
            if (recapturing_) {
                // Read before cancel_recapture clears toolbar_hidden_.
                bool toolbar_back = toolbar_hidden_;
                cancel_recapture(false);
                show_for_drawing(toolbar_back);
            }
            drop_backdrop();
            break;
        case OverlayMode::Penetration:
            if (!running) {
                windows_.hide(kOverlayLabel);
                hidden_for_penetration_ = true;
            } else if (hidden_for_penetration_) {
                // Still click-through: shown again as it is with a compositing manager.
                hidden_for_penetration_ = false;
                windows_.show(kOverlayLabel);
                windows_.set_always_on_top(kOverlayLabel, true);
                toolbar_.raise_above_overlay();
            }
            break;
    }
}

void CompositorFallback::take_backdrop() {
    notify_once();
    auto rect = overlay_.placement();
    if (!rect) {
        spdlog::warn("Failed to take the overlay's backdrop: the overlay has not been placed");
        return;
    }
    auto image = screen_.capture(*rect);
    if (!image) {
        spdlog::warn("Failed to take the overlay's backdrop: {}", image.error());
        // A failed capture leaves the overlay with no backdrop rather than the previous one.
        drop_backdrop();
        return;
    }
    windows_.set_backdrop(kOverlayLabel, std::move(image).value());
    backdrop_ = true;
}

void CompositorFallback::drop_backdrop() {
    if (!backdrop_) return;
    windows_.clear_backdrop(kOverlayLabel);
    backdrop_ = false;
}

void CompositorFallback::suppress_focus_loss() {
    auto until = loop_.now() + kBackdropFocusSuppression;
    // The deadline only moves later. With a deadline at now+800 ms and until at now+600 ms, the
    // 800 ms deadline is kept.
    state_.set_suppression_deadline(std::max(until, state_.suppression_deadline().value_or(until)));
}

void CompositorFallback::start_recapture() {
    // Hiding takes the focus from the overlay, which must not count as leaving it.
    suppress_focus_loss();
    windows_.hide(kOverlayLabel);
    if (windows_.exists(kToolbarLabel) && windows_.is_visible(kToolbarLabel) == true) {
        windows_.hide(kToolbarLabel);
        toolbar_hidden_ = true;
    }
    recapturing_ = true;
    // cancel_recapture also increments recapture_, so a queued callback whose number no longer
    // matches does nothing.
    uint64_t number = ++recapture_;
    loop_.post_after(kBackdropHideSettle, [this, number] {
        if (number == recapture_ && recapturing_) finish_recapture();
    });
}

void CompositorFallback::finish_recapture() {
    recapturing_ = false;
    take_backdrop();
    // Copied before it is cleared, so show_for_drawing still learns whether the toolbar must come
    // back.
    bool toolbar_back = toolbar_hidden_;
    toolbar_hidden_ = false;
    show_for_drawing(toolbar_back);
}

void CompositorFallback::cancel_recapture(bool restore_toolbar) {
    ++recapture_;
    recapturing_ = false;
    bool toolbar_back = toolbar_hidden_ && restore_toolbar;
    toolbar_hidden_ = false;
    if (toolbar_back) toolbar_.synchronise(true);
}

void CompositorFallback::show_for_drawing(bool toolbar_back) {
    windows_.show(kOverlayLabel);
    windows_.set_always_on_top(kOverlayLabel, true);
    windows_.focus(kOverlayLabel);
    if (toolbar_back)
        toolbar_.synchronise(true);  // shown and raised above the overlay
    else
        toolbar_.raise_above_overlay();
}

void CompositorFallback::notify_once() {
    // The warning and the compositor-missing event go out at most once per object, on the first
    // backdrop attempt.
    if (warned_) return;
    warned_ = true;
    spdlog::warn(kNoCompositorWarning);
    auto sent = events_.emit_all(kCompositorMissingEvent, nullptr);
    if (!sent) spdlog::warn("Failed to emit {}: {}", kCompositorMissingEvent, sent.error());
}

}  // namespace quillet
