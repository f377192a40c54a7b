#pragma once
// Gathers what decides the views' scene graph and applies the choice. Called
// once, after the application object exists and before the first web view.

#include "core/render_path.hpp"

namespace quillet {

// Reads QUILLET_RENDERER and the web engine's GPU flag, beside the backend's
// answer whether a GPU device is present; the OpenGL probe makes one
// throw-away context when it is asked.
RenderPathFacts gather_render_path_facts(bool gpu_device_present);

// Sets the scene graph every web view's window is created with.
void apply_render_path(RenderPath path);

}  // namespace quillet
