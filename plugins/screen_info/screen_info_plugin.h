// Screen information on the channel "telmora/screen_info".
//
// Methods:
//   "getPrimaryDisplay" -> display map
//   "getAllDisplays"    -> list of display maps
// A display map: {id, name, size: {width, height}, visiblePosition: {x, y},
//                 visibleSize: {width, height}, scaleFactor}  (logical pixels)
#pragma once

#include "telmora/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kScreenInfoPluginName "ScreenInfoPlugin"
#define kScreenInfoChannel "telmora/screen_info"

void ScreenInfoPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
