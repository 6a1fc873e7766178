// File selection for the app on the channel "telmora/file_selector".
//
// Methods:
//   "pickFile" {title}  -> {path, name, size} of one existing file of any type, or null when the
//                          user cancelled. The file's data is not read.
//                          A second call while the dialog is open answers the error "busy".
// An unknown method answers "not implemented".
//
// The dialog is Qt's own (not the desktop's), so it behaves the same on every system; it needs a
// QApplication, which the engine makes. Whole-program tests rely on its shape: the dialog's
// objectName is "fileSelectorDialog" and its filename field has the keyboard focus when it opens,
// so typing an absolute path and Return picks that file.
#pragma once

#include "telmora/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kFileSelectorPluginName "FileSelectorPlugin"
#define kFileSelectorChannel "telmora/file_selector"

void FileSelectorPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
