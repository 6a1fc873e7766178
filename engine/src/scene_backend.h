// Which scene graph backend draws the windows. Where OpenGL itself runs on the CPU (Mesa's
// llvmpipe, as on virtual displays and machines without a graphics driver), Qt Quick's software
// renderer is several times cheaper: it paints only what changed, with plain raster copies,
// where llvmpipe shades every pixel of every frame through its generic pipeline.
#pragma once

#include <QString>
#include <optional>

namespace telmora {

enum class SceneBackend {
    Default,   // what Qt picks (the platform's graphics API)
    Software,  // Qt Quick's raster renderer
};

struct SceneFacts {
    // QT_QUICK_BACKEND or QSG_RHI_BACKEND is set: the user's choice stands.
    bool chosenByUser = false;
    // Qt would draw the windows with OpenGL (not Direct3D, Metal or Vulkan).
    bool drawsWithOpenGl = false;
    // The OpenGL renderer's name (GL_RENDERER); none when no OpenGL context could be made.
    std::optional<QString> openGlRenderer;
};

// True when the OpenGL renderer of that name rasterises on the CPU.
bool isSoftwareRasterizer(const QString& renderer);

SceneBackend chooseSceneBackend(const SceneFacts& facts);

// Reads the facts of this process and machine and sets the backend; before the first window.
SceneBackend applySceneBackend();

}  // namespace telmora
