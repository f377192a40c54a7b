/*
 * Decides the render path from facts checked in a fixed order: the override, a disabled GPU, a
 * missing render node, then the probed renderer. Each failed check chooses software. An unknown
 * override does not stop the choice; it is named at the front of whatever reason follows.
 */
#include "render_path.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace quillet {

namespace {

std::string lower(std::string s) {
    // Each char goes through unsigned char, so bytes above 127 never reach tolower as negative
    // values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

bool is_software_renderer(const std::string& renderer) {
    static constexpr std::array<std::string_view, 5> kSoftware{"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                               "microsoft basic render"};
    std::string name = lower(renderer);
    // Matching is by substring after lowering, so "LLVMPIPE" with extra text around it still
    // counts.
    return std::any_of(kSoftware.begin(), kSoftware.end(), [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

const char* render_path_name(RenderPath path) { return path == RenderPath::Software ? "software" : "opengl"; }

RenderPathChoice choose_render_path(const RenderPathFacts& facts) {
    std::string prefix;
    if (facts.override_value) {
        // Case is ignored, so "OpenGL" is accepted, but the reason echoes the value as given.
        std::string value = lower(*facts.override_value);
        if (value == "software") return {RenderPath::Software, "QUILLET_RENDERER=software"};
        if (value == "opengl") return {RenderPath::OpenGL, "QUILLET_RENDERER=opengl"};
        prefix = "QUILLET_RENDERER=" + *facts.override_value + " is neither software nor opengl; ";
    }
    if (facts.gpu_disabled) return {RenderPath::Software, prefix + "the web engine runs without the GPU (--disable-gpu)"};
    if (!facts.render_node_present) return {RenderPath::Software, prefix + "no GPU device (/dev/dri/renderD*)"};
    // An empty probe function counts the same as a probe that made no context.
    std::optional<std::string> renderer = facts.probe_renderer ? facts.probe_renderer() : std::nullopt;
    if (!renderer) return {RenderPath::Software, prefix + "no OpenGL context could be made"};
    if (is_software_renderer(*renderer)) return {RenderPath::Software, prefix + "OpenGL is a software rasteriser (" + *renderer + ")"};
    return {RenderPath::OpenGL, prefix + "hardware OpenGL (" + *renderer + ")"};
}

}  // namespace quillet
