/*
 * Answers queries about the attached screens with maps read from Qt's screen objects at each call,
 * so no screen data is kept between calls. The exported function hands the registrar's messenger
 * to registerChannel, whose handler picks the query by method name. Both queries build their maps
 * through displayMap, so a single display and a list entry have the same shape.
 */
#include "plugins/screen_info/screen_info_plugin.h"

#include <QGuiApplication>
#include <QScreen>

#include "plugins/screen_info/screen_info_channel.h"
#include "telmora/engine_context.h"
#include "telmora/messenger.h"

namespace screeninfo {

// The full size comes from the whole screen, the visible values from the part left free by panels.
// A 1920x1080 screen at the origin with a 40 pixel top panel gives size 1920x1080, visiblePosition
// (0, 40) and visibleSize 1920x1040.
QVariantMap displayMap(const QScreen& screen) {
    const QRect geometry = screen.geometry();
    const QRect available = screen.availableGeometry();
    auto size = [](int width, int height) {
        return QVariantMap{{QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
    };
    return {
        {QStringLiteral("id"), screen.name()},
        {QStringLiteral("name"), screen.model().isEmpty() ? screen.name() : screen.model()},
        {QStringLiteral("size"), size(geometry.width(), geometry.height())},
        {QStringLiteral("visiblePosition"),
         QVariantMap{{QStringLiteral("x"), available.x()}, {QStringLiteral("y"), available.y()}}},
        {QStringLiteral("visibleSize"), size(available.width(), available.height())},
        {QStringLiteral("scaleFactor"), screen.devicePixelRatio()},
    };
}

void registerChannel(telmora::Messenger& messenger) {
    messenger.setMethodHandler(kScreenInfoChannel, [](const telmora::MethodCall& call,
                                                      const telmora::Reply& reply) {
        if (call.method == QLatin1String("getPrimaryDisplay")) {
            // Null when no screen is attached, which is answered as an error here, while
            // getAllDisplays answers an empty list.
            QScreen* primary = QGuiApplication::primaryScreen();
            if (!primary) {
                reply.error(QStringLiteral("no_display"), QStringLiteral("no screen is attached"));
                return;
            }
            reply.success(displayMap(*primary));
        } else if (call.method == QLatin1String("getAllDisplays")) {
            QVariantList displays;
            for (const QScreen* screen : QGuiApplication::screens()) {
                displays.append(displayMap(*screen));
            }
            reply.success(displays);
        } else {
            reply(telmora::MethodResult::notImplemented());
        }
    });
}

}  // namespace screeninfo

extern "C" void ScreenInfoPluginRegisterWithRegistrar(TmPluginRegistrarRef ref) {
    screeninfo::registerChannel(*telmora::registrarFromRef(ref)->messenger());
}
