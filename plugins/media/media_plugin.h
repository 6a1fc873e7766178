// The real-time media plug-in: peer connections, data channels, local captures and the remote
// video item over GStreamer's webrtcbin, for the app on the channel "telmora/media" (methods and
// events in plugins/media/media_channel.h). It also registers the QML type RemoteVideo in the
// module Telmora.Media 1.0 (see remote_video_item.h).
#pragma once

#include "telmora/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kMediaPluginName "MediaPlugin"
#define kMediaChannel "telmora/media"

void MediaPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
