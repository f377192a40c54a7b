/*
 * Tests choose_render_path, which picks software or OpenGL rendering from a set of facts with a
 * reason, and is_software_renderer, which sorts OpenGL renderer names. Each case gives an override
 * value, whether the GPU is disabled, whether a render device node exists, and the name the OpenGL
 * probe returns, or none. The expected path, reason and probe use are given alongside. The table
 * fixes the order of decision: override first, then the disabled GPU, then the device node, and
 * the probe last.
 */
#include <gtest/gtest.h>

#include "core/render_path.hpp"

namespace quillet {
namespace {

// probed says whether the probe must run for this case.
struct Case {
    const char* name;
    std::optional<std::string> override_value;
    bool gpu_disabled;
    bool render_node;
    std::optional<std::string> renderer;
    RenderPath want;
    const char* reason;
    bool probed;
};

TEST(RenderPath, ChoosesFromOverrideGpuFlagDeviceAndRenderer) {
    // "OpenGL" is accepted and reported as "opengl", so case does not matter. An unknown override
    // is named in the reason, and the remaining facts decide.
    const Case cases[] = {
        {"override software beats hardware", "software", false, true, "AMD Radeon", RenderPath::Software, "QUILLET_RENDERER=software",
         false},
        {"override opengl beats disabled GPU", "OpenGL", true, false, std::nullopt, RenderPath::OpenGL, "QUILLET_RENDERER=opengl", false},
        {"GPU disabled", std::nullopt, true, true, "AMD Radeon", RenderPath::Software,
         "the web engine runs without the GPU (--disable-gpu)", false},
        {"no device node", std::nullopt, false, false, "AMD Radeon", RenderPath::Software, "no GPU device (/dev/dri/renderD*)", false},
        {"no context", std::nullopt, false, true, std::nullopt, RenderPath::Software, "no OpenGL context could be made", true},
        {"llvmpipe", std::nullopt, false, true, "llvmpipe (LLVM 15.0.6, 256 bits)", RenderPath::Software,
         "OpenGL is a software rasteriser (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"hardware", std::nullopt, false, true, "Mesa Intel(R) UHD Graphics 620", RenderPath::OpenGL,
         "hardware OpenGL (Mesa Intel(R) UHD Graphics 620)", true},
        {"bad override falls back with a word", "vulkan", true, true, std::nullopt, RenderPath::Software,
         "QUILLET_RENDERER=vulkan is neither software nor opengl; the web engine runs without the GPU (--disable-gpu)", false},
    };
    for (const auto& c : cases) {
        bool probed = false;
        // The probe records that it ran, then returns the case's renderer name.
        RenderPathFacts facts{c.override_value, c.gpu_disabled, c.render_node, [&] {
                                  probed = true;
                                  return c.renderer;
                              }};
        auto choice = choose_render_path(facts);
        EXPECT_EQ(choice.path, c.want) << c.name;
        EXPECT_EQ(choice.reason, c.reason) << c.name;
        EXPECT_EQ(probed, c.probed) << c.name << ": the OpenGL probe runs only when the cheap facts do not decide";
    }
}

TEST(RenderPath, KnowsSoftwareRasterisers) {
    for (const char* name :
         {"llvmpipe (LLVM 15.0.6, 256 bits)", "Software Rasterizer", "softpipe", "Mesa swrast", "Microsoft Basic Render Driver"})
        EXPECT_TRUE(is_software_renderer(name)) << name;
    // The AMD name contains "LLVM" yet is hardware, and "virgl" counts as hardware too.
    for (const char* name : {"NVIDIA GeForce RTX 3060/PCIe/SSE2", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", "virgl"})
        EXPECT_FALSE(is_software_renderer(name)) << name;
}

}  // namespace
}  // namespace quillet
