#include "app/root/ControlsStyle.h"

#include <qqml.h>
#include <QQuickStyle>
#include <QUrl>

namespace app {

bool drawsWithoutShaderEffects(QSGRendererInterface::GraphicsApi api) {
    return api == QSGRendererInterface::Software;
}

void chooseControlsStyle(QSGRendererInterface::GraphicsApi api) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    if (!drawsWithoutShaderEffects(api)) {
        return;
    }
    // Registered before the style's own module loads, this takes the effect's name there, so
    // that every raised control of the style, wherever a page uses it, draws without shaders.
    const QUrl flat(QStringLiteral("qrc:/qt/qml/Telmora/root/style/FlatElevationEffect.qml"));
    for (int major : {2, 6}) {
        qmlRegisterType(flat, "QtQuick.Controls.Material.impl", major, 0, "ElevationEffect");
    }
}

}  // namespace app
