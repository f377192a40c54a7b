/*
 * Collects what decides the views' scene graph and then sets Qt Quick's graphics API from the path
 * chosen elsewhere. The OpenGL probe is handed over as a function rather than run here, so the
 * throw-away context is made only when the caller asks for it.
 */
#include "render_path.hpp"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace quillet {

namespace {

// Any failure to create the context or make it current returns nothing, the same as a driver that
// reports no renderer name.
std::optional<std::string> opengl_renderer() {
    QOpenGLContext context;
    if (!context.create()) return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) return std::nullopt;
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::optional<std::string> result = name ? std::optional<std::string>(name) : std::nullopt;
    context.doneCurrent();
    return result;
}

}  // namespace

RenderPathFacts gather_render_path_facts(bool gpu_device_present) {
    RenderPathFacts facts;
    if (qEnvironmentVariableIsSet("QUILLET_RENDERER")) facts.override_value = qEnvironmentVariable("QUILLET_RENDERER").toStdString();
    // The flag counts only as a whole word, after runs of whitespace have been collapsed to single
    // spaces.
    facts.gpu_disabled = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").simplified().split(' ').contains("--disable-gpu");
    facts.render_node_present = gpu_device_present;
    facts.probe_renderer = opengl_renderer;
    return facts;
}

void apply_render_path(RenderPath path) {
    QQuickWindow::setGraphicsApi(path == RenderPath::Software ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
}

}  // namespace quillet
