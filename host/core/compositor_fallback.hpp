#pragma once
// The overlay without a compositing manager. Its transparent parts would show
// black, so while drawing it shows a still picture of its own area taken just
// before it maps (the backdrop), and in click-through mode, where it cannot
// be see-through, it stays hidden until drawing returns. A compositing
// manager that starts or stops while the overlay is shown is followed.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "app_state.hpp"
#include "overlay_window.hpp"
#include "platform/compositor_watch.hpp"
#include "platform/screen_capture.hpp"
#include "toolbar_window.hpp"

namespace quillet {

// Time for the windows beneath a hidden overlay to repaint before the backdrop is taken.
inline constexpr std::chrono::milliseconds kBackdropHideSettle{100};
// Click-through by focus loss stays off this long after the overlay hides for a new backdrop
// or is shown again after click-through (as long as after drawing start).
inline constexpr std::chrono::milliseconds kBackdropFocusSuppression{600};
// Host event telling the overlay view that it shows a still picture (payload null).
inline constexpr std::string_view kCompositorMissingEvent = "compositor-missing";
inline constexpr std::string_view kNoCompositorWarning =
    "No compositing manager is running; the overlay shows a still picture of the screen";

// Runs on the event-loop thread. The overlay modes call the hooks at the
// points their names give; compositor changes arrive through the watch.
class CompositorFallback {
public:
    CompositorFallback(AppState& state, WindowService& windows, OverlayWindow& overlay, ToolbarWindow& toolbar, ScreenCapture& screen,
                       CompositorWatch& compositor, EventSink& events, EventLoop& loop)
        : state_(state),
          windows_(windows),
          overlay_(overlay),
          toolbar_(toolbar),
          screen_(screen),
          compositor_(compositor),
          events_(events),
          loop_(loop) {}

    // Start-up: reads whether a compositing manager runs and follows it from then on.
    void start();
    // Drawing starts and the placed overlay is about to be shown: without a compositing
    // manager it gets a backdrop of its area; with one it has none.
    void before_drawing_shown();
    // Click-through has started (the overlay ignores the pointer): without a compositing
    // manager the overlay is hidden and its backdrop dropped.
    void penetration_started();
    // Click-through is ending, before the overlay takes the pointer: an overlay hidden
    // for click-through gets a fresh backdrop and is shown again (after the visible
    // toolbar has left the screen for the picture, when it is shown).
    void penetration_ending();
    // Drawing has ended and the overlay is hidden: the backdrop is dropped.
    void drawing_ended();

private:
    void on_compositor_changed(bool running);
    void take_backdrop();
    void drop_backdrop();
    // Hides the overlay (and a visible toolbar) so the next backdrop shows the desktop, then takes it.
    void start_recapture();
    void finish_recapture();
    // Forgets a pending recapture; a toolbar hidden for it is shown again when asked.
    void cancel_recapture(bool restore_toolbar);
    // Shows the overlay for drawing again, above it the toolbar (shown again when toolbar_back).
    void show_for_drawing(bool toolbar_back);
    void notify_once();
    // Keeps a focus loss from switching to click-through for kBackdropFocusSuppression.
    void suppress_focus_loss();

    AppState& state_;
    WindowService& windows_;
    OverlayWindow& overlay_;
    ToolbarWindow& toolbar_;
    ScreenCapture& screen_;
    CompositorWatch& compositor_;
    EventSink& events_;
    EventLoop& loop_;

    bool running_ = true;
    bool warned_ = false;
    bool backdrop_ = false;                  // the overlay has a backdrop
    bool hidden_for_penetration_ = false;  // the overlay is hidden because it cannot be see-through
    bool recapturing_ = false;               // the overlay is hidden until the pending recapture
    bool toolbar_hidden_ = false;            // the toolbar is hidden until the pending recapture
    uint64_t recapture_ = 0;                 // number of the pending recapture; older ones do nothing
};

}  // namespace quillet
