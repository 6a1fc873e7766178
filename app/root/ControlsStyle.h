// Which look the app's Qt Quick controls draw with.
#pragma once

#include <QSGRendererInterface>

namespace app {

// True when windows drawn through this graphics API cannot draw shader effects: Qt Quick's
// software renderer.
bool drawsWithoutShaderEffects(QSGRendererInterface::GraphicsApi api);

// Sets the Material style; where the renderer has no shader effects, the style's raised
// controls draw flat with an outline instead of their shadow. Before the first QML that
// imports QtQuick.Controls.
void chooseControlsStyle(QSGRendererInterface::GraphicsApi api);

}  // namespace app
