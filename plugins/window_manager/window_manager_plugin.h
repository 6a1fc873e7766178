// Window management on the channel "telmora/window_manager", for the engine's main window.
//
// Methods:
//   "ensureInitialized"                      -> null
//   "waitUntilReadyToShow" {width, height, center, backgroundColor (0xAARRGGBB), skipTaskbar}
//        leaves full-screen, maximised and minimised states, applies the options -> null
//   "show"   restores a minimised window and shows it          -> null
//   "focus"  raises and activates the window                    -> null
//   "setSize" {width, height}, "center", "setSkipTaskbar" {skip},
//   "setBackgroundColor" {color}, "isMinimized" -> bool, "restore", "getSize" -> {width, height}
// Sizes are logical pixels.
#pragma once

#include "telmora/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kWindowManagerPluginName "WindowManagerPlugin"
#define kWindowManagerChannel "telmora/window_manager"

void WindowManagerPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
