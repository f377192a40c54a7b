#pragma once
// What the primary does when a later launch hands it a request.

#include <string>

#include "app_state.hpp"
#include "overlay_modes.hpp"

namespace quillet {

// Called on the event-loop thread: journals the request as a toggle and
// toggles drawing, like the toggle hotkey. The request's text (where and how
// the other copy was started) only reaches the debug log.
void answer_second_launch(AppState& state, OverlayModes& modes, const std::string& request);

}  // namespace quillet
