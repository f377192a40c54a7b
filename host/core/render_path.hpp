#pragma once
// Which scene graph presents the web views. The software scene graph copies
// only what changed into the window and keeps ink close to the hand wherever
// OpenGL is itself a software rasteriser (virtual displays, virtual machines,
// remote sessions); the OpenGL scene graph is kept for real GPUs.

#include <functional>
#include <optional>
#include <string>

namespace quillet {

enum class RenderPath { Software, OpenGL };

struct RenderPathChoice {
    RenderPath path;
    std::string reason;  // why, for the start-up log line
};

struct RenderPathFacts {
    std::optional<std::string> override_value;  // QUILLET_RENDERER, when set
    bool gpu_disabled = false;                  // the web engine was told not to use the GPU
    bool render_node_present = false;           // a GPU device node exists
    // Asked only when the facts above do not decide: the OpenGL renderer's
    // name, or nothing when no OpenGL context could be made.
    std::function<std::optional<std::string>()> probe_renderer;
};

// True for the names Mesa and others give their software rasterisers.
bool is_software_renderer(const std::string& renderer);

RenderPathChoice choose_render_path(const RenderPathFacts& facts);

const char* render_path_name(RenderPath path);

}  // namespace quillet
