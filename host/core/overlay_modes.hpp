#pragma once
// The overlay's modes (hidden, drawing, click-through) with the penetration
// suppression deadline and the whiteboard flag; every change is announced to
// the views with "overlay-mode-changed".

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app_state.hpp"
#include "compositor_fallback.hpp"
#include "cursor_confinement.hpp"
#include "overlay_window.hpp"
#include "toolbar_window.hpp"

namespace quillet {

inline constexpr std::chrono::milliseconds kDrawingStartSuppression{600};
inline constexpr std::chrono::milliseconds kDefaultSuppression{800};
inline constexpr std::chrono::milliseconds kFocusLossDelay{120};

// Every method but suppress and set_whiteboard runs on the event-loop thread.
class OverlayModes {
public:
    OverlayModes(AppState& state, WindowService& windows, OverlayWindow& overlay, ToolbarWindow& toolbar, CursorConfinement& confinement,
                 CompositorFallback& fallback, EventSink& events, EventLoop& loop)
        : state_(state),
          windows_(windows),
          overlay_(overlay),
          toolbar_(toolbar),
          confinement_(confinement),
          fallback_(fallback),
          events_(events),
          loop_(loop) {}

    // Hidden: shows the overlay over the monitor under the cursor, takes the
    // mouse and confines the cursor; a stroke begun before the overlay is on
    // the screen is caught for it. Otherwise: exit drawing. Before the overlay
    // view has started, the toggle waits for it, catching the pointer meanwhile.
    void toggle_drawing();
    // Called on the event loop once the overlay view listens for the mode (it
    // then asks for the configuration): a drawing toggle that came before runs now.
    void overlay_view_started();
    // Runs `work` now when the overlay view has started, else right after it
    // starts (after a drawing toggle that waited for it).
    void when_view_started(std::function<void()> work);
    void exit_drawing();
    void enter_penetration();
    void exit_penetration();
    void toggle_penetration();
    // Suppresses click-through by focus loss for duration_ms from now (saturating).
    void suppress(uint64_t duration_ms);
    void set_whiteboard(bool active);
    // The view's own click-through switch; only while drawing.
    void set_overlay_ignore_cursor_events(bool ignore);
    // Reactions to the window events of the overlay and toolbar windows.
    void on_window_event(std::string_view label, WindowEvent event);

private:
    void announce(OverlayMode mode);
    void on_focus_lost();
    bool focus_loss_applies() const;

    AppState& state_;
    WindowService& windows_;
    OverlayWindow& overlay_;
    ToolbarWindow& toolbar_;
    CursorConfinement& confinement_;
    CompositorFallback& fallback_;
    EventSink& events_;
    EventLoop& loop_;
    bool view_started_ = false;
    bool toggle_waiting_ = false;
    std::vector<std::function<void()>> after_start_;
};

}  // namespace quillet
