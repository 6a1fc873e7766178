// Permission checks and requests for the app, as the Windows runner registers them. Only the
// Windows runner registers this plug-in; the Linux desktop grants what the app asks for.
#pragma once

#include "telmora/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kPermissionsPluginName "PermissionsPlugin"

void PermissionsPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
