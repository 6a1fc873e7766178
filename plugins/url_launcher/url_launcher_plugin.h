// URL launching for the app on the channel "telmora/url_launcher".
//
// Methods:
//   "launch" {url: text} -> bool: the desktop's opener was started for the URL. false when the URL
//            is not a "file", "http", "https" or "mailto" URL, or no opener is installed. Whether
//            an application then opens it is the desktop's business and is not reported.
// An unknown method answers "not implemented".
#pragma once

#include "telmora/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kUrlLauncherPluginName "UrlLauncherPlugin"
#define kUrlLauncherChannel "telmora/url_launcher"

void UrlLauncherPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
