/*
 * Turns a launch verb into overlay actions. Each verb is journalled with its reason, then either
 * toggles a mode or sends an event to the overlay. Events that act on the drawing are only sent
 * while the overlay is not hidden.
 */
#include "single_instance_request.hpp"

#include <spdlog/spdlog.h>

#include "text_clip.hpp"

namespace quillet {

namespace {

constexpr std::string_view kWhiteboardRequested = "whiteboard-requested";
constexpr std::string_view kUndoRequested = "undo-requested";

bool overlay_shown(const AppState& state) { return state.overlay_mode() != OverlayMode::Hidden; }

void warn_unless_sent(const Status& sent, std::string_view event) {
    if (!sent) spdlog::warn("Failed to emit {}: {}", event, sent.error());
}

}  // namespace

void answer_launch_verb(AppState& state, OverlayModes& modes, EventSink& events, LaunchVerb verb, std::string_view reason) {
    nlohmann::json detail{{"reason", std::string(reason)}};
    switch (verb) {
        case LaunchVerb::Toggle:
            // The reason is recorded unchanged: "second-instance" when the verb comes from
            // answer_second_launch.
            state.journal.record("session", "toggle drawing requested", detail);
            modes.toggle_drawing();
            return;
        case LaunchVerb::ClickThrough:
            state.journal.record("action", "toggle penetration requested", detail);
            modes.toggle_penetration();
            return;
        case LaunchVerb::Whiteboard:
            state.journal.record("action", "whiteboard toggle requested", detail);
            // A shown overlay toggles the whiteboard itself, without changing the drawing mode.
            if (overlay_shown(state)) {
                warn_unless_sent(events.emit_to(kOverlayLabel, kWhiteboardRequested, "toggle"), kWhiteboardRequested);
                return;
            }
            modes.toggle_drawing();
            // Drawing is announced first; the whiteboard follows unless the toggle left the overlay
            // hidden (it cancelled one that waited for the view).
            modes.when_view_started([&state, &events] {
                if (overlay_shown(state))
                    warn_unless_sent(events.emit_to(kOverlayLabel, kWhiteboardRequested, "enter"), kWhiteboardRequested);
            });
            return;
        case LaunchVerb::Clear:
            state.journal.record("action", "canvas cleared", detail);
            // The journal entry is written even when the overlay is hidden and nothing is cleared.
            if (overlay_shown(state)) warn_unless_sent(events.emit_all("clear-drawing", true), "clear-drawing");
            return;
        case LaunchVerb::Undo:
            state.journal.record("action", "undo requested", detail);
            if (overlay_shown(state)) warn_unless_sent(events.emit_to(kOverlayLabel, kUndoRequested, nullptr), kUndoRequested);
            return;
    }
}

void answer_second_launch(AppState& state, OverlayModes& modes, EventSink& events, const std::string& request) {
    spdlog::debug("Second launch request: {}", clip_text(request));
    // A request with no recognisable verb acts as Toggle.
    answer_launch_verb(state, modes, events, request_verb(request).value_or(LaunchVerb::Toggle), "second-instance");
}

}  // namespace quillet
