#include "single_instance_request.hpp"

#include <spdlog/spdlog.h>

#include "text_clip.hpp"

namespace quillet {

void answer_second_launch(AppState& state, OverlayModes& modes, const std::string& request) {
    spdlog::debug("Second launch request: {}", clip_text(request));
    state.journal.record("session", "toggle drawing requested", nlohmann::json{{"reason", "second-instance"}});
    modes.toggle_drawing();
}

}  // namespace quillet
