// The scene graph backend: Qt Quick's software renderer where OpenGL would run on the CPU or not
// at all, Qt's own choice everywhere else and whenever the user named a backend.
#include <gtest/gtest.h>

#include "engine/src/scene_backend.h"

namespace {

using telmora::SceneBackend;
using telmora::SceneFacts;

struct Case {
    const char* what;
    SceneFacts facts;
    SceneBackend backend;
};

TEST(SceneBackendTest, SoftwareOnlyWhereOpenGlWouldDrawOnTheCpuOrNotAtAll) {
    const std::optional<QString> none;
    for (const Case& c : {
             Case{"llvmpipe",
                  {false, true, QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)")},
                  SceneBackend::Software},
             Case{"softpipe", {false, true, QStringLiteral("softpipe")}, SceneBackend::Software},
             Case{"classic swrast",
                  {false, true, QStringLiteral("Software Rasterizer")},
                  SceneBackend::Software},
             Case{"SwiftShader",
                  {false, true, QStringLiteral("Google SwiftShader")},
                  SceneBackend::Software},
             Case{"WARP",
                  {false, true, QStringLiteral("D3D12 (Microsoft Basic Render Driver)")},
                  SceneBackend::Software},
             Case{"no OpenGL context", {false, true, none}, SceneBackend::Software},
             // Hardware, LLVM in the name included.
             Case{"radeonsi",
                  {false, true,
                   QStringLiteral("AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)")},
                  SceneBackend::Default},
             Case{"Intel",
                  {false, true, QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")},
                  SceneBackend::Default},
             Case{"NVIDIA",
                  {false, true, QStringLiteral("NVIDIA GeForce GTX 1060/PCIe/SSE2")},
                  SceneBackend::Default},
             Case{"virgl",
                  {false, true, QStringLiteral("virgl (NVIDIA GeForce)")},
                  SceneBackend::Default},
             // The user's choice, or a graphics API other than OpenGL, is left as it is.
             Case{"user's choice over llvmpipe",
                  {true, true, QStringLiteral("llvmpipe")},
                  SceneBackend::Default},
             Case{"user's choice without a context", {true, true, none}, SceneBackend::Default},
             Case{"not OpenGL", {false, false, none}, SceneBackend::Default},
         }) {
        EXPECT_EQ(telmora::chooseSceneBackend(c.facts), c.backend) << c.what;
    }
}

}  // namespace
