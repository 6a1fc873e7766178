#include "plugins/media/media_plugin.h"

#include <QQmlEngine>

#include "plugins/media/media_service.h"
#include "plugins/media/remote_video_item.h"
#include "telmora/engine_context.h"
#include "telmora/messenger.h"

void MediaPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar) {
    telmora::PluginRegistrar* plugin = telmora::registrarFromRef(registrar);
    if (plugin == nullptr || plugin->messenger() == nullptr) {
        return;
    }
    qmlRegisterType<mediaplugin::RemoteVideoItem>("Telmora.Media", 1, 0, "RemoteVideo");
    // The service lives as long as the engine's messenger, which outlives every call and event.
    new mediaplugin::MediaService(plugin->messenger(), plugin->qmlEngine(), plugin->messenger());
}
