/*
 * Decides whether Qt Quick draws with its software renderer. applySceneBackend gathers the facts,
 * probing OpenGL through a throwaway context if needed, passes them to chooseSceneBackend, which
 * touches no global state, and sets the graphics API only when the answer is Software.
 */
#include "scene_backend.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace telmora {

namespace {

// Needs a running QGuiApplication, since the surface and context come from its platform plug-in.
// Nothing means no usable context.
std::optional<QString> probeOpenGlRenderer() {
    QOpenGLContext context;
    if (!context.create()) {
        return std::nullopt;
    }
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) {
        return std::nullopt;
    }
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    // A null name becomes an empty string, not nullopt: a context did work, so the choice falls to
    // Default.
    QString renderer = name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
    context.doneCurrent();
    return renderer;
}

}  // namespace

bool isSoftwareRasterizer(const QString& renderer) {
    // Mesa's llvmpipe, softpipe and classic swrast ("Software Rasterizer"), Google's SwiftShader,
    // Windows' GDI and WARP renderers. Hardware drivers may name LLVM too (radeonsi), so the
    // names are matched whole.
    static const char* const kSoftware[] = {
        "llvmpipe",    "softpipe",    "software rasterizer",           "swrast",
        "swiftshader", "gdi generic", "microsoft basic render driver",
    };
    // Lowercasing lets "llvmpipe (LLVM 15)" and "SwiftShader" match the lowercase table wherever
    // the name stands in the driver's longer text.
    const QString lower = renderer.toLower();
    for (const char* name : kSoftware) {
        if (lower.contains(QLatin1String(name))) {
            return true;
        }
    }
    return false;
}

SceneBackend chooseSceneBackend(const SceneFacts& facts) {
    if (facts.chosenByUser || !facts.drawsWithOpenGl) {
        return SceneBackend::Default;
    }
    // Without a context Qt Quick could not draw with OpenGL at all.
    if (!facts.openGlRenderer) {
        return SceneBackend::Software;
    }
    return isSoftwareRasterizer(*facts.openGlRenderer) ? SceneBackend::Software
                                                       : SceneBackend::Default;
}

SceneBackend applySceneBackend() {
    SceneFacts facts;
    facts.chosenByUser = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
                         qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
    facts.drawsWithOpenGl = QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL;
    // The probe creates a real context, so it is skipped where chooseSceneBackend would return
    // Default before looking at the renderer.
    if (!facts.chosenByUser && facts.drawsWithOpenGl) {
        facts.openGlRenderer = probeOpenGlRenderer();
    }
    const SceneBackend backend = chooseSceneBackend(facts);
    if (backend == SceneBackend::Software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    return backend;
}

}  // namespace telmora
