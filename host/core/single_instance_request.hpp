#pragma once
// What the primary does with a verb: its own command line's, or one a later
// launch hands it.

#include <string>
#include <string_view>

#include "app_state.hpp"
#include "launch_verbs.hpp"
#include "overlay_modes.hpp"
#include "platform/events.hpp"

namespace quillet {

// Called on the event-loop thread: journals the verb with `reason` and acts
// as its shortcut, key or tool does. Clear and undo act only while the
// overlay is shown; the whiteboard from hidden starts drawing and enters it
// once the overlay view runs.
void answer_launch_verb(AppState& state, OverlayModes& modes, EventSink& events, LaunchVerb verb, std::string_view reason);

// Called on the event-loop thread: answers a later launch's request with the
// verb it carries, or toggles drawing when it carries none, like the toggle
// hotkey. The request's text (where and how the other copy was started) only
// reaches the debug log.
void answer_second_launch(AppState& state, OverlayModes& modes, EventSink& events, const std::string& request);

}  // namespace quillet
