// The engine's C interface: what a runner needs to start the app module in a window.
// Plain C so that a runner built with another compiler (the Win32 runner) can use it too.
#ifndef TELMORA_ENGINE_H
#define TELMORA_ENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TmEngineProject_* TmEngineProjectRef;
typedef struct TmViewController_* TmViewControllerRef;
typedef struct TmEngine_* TmEngineRef;
typedef struct TmView_* TmViewRef;
typedef struct TmPluginRegistrar_* TmPluginRegistrarRef;

typedef struct {
    // Folder of the app's assets, relative to the program's folder (or absolute).
    const char* assets_path;
    // ICU data file; unused by this engine (Qt brings its own), kept for the project's shape.
    const char* icu_data_path;
    // The app module, relative to the program's folder (or absolute).
    const char* app_module_path;
} TmEngineProjectProperties;

// Creates the process's UI application. Call once, first. Returns 0 on success.
int TmEngineInitialize(const char* program_path);

TmEngineProjectRef TmEngineProjectCreate(const TmEngineProjectProperties* properties);
// The entry point to run; NULL or "" runs the app module's default entry point "main".
void TmEngineProjectSetEntrypoint(TmEngineProjectRef project, const char* entrypoint);
// UTF-8 arguments handed to the app (program path excluded). Copied.
void TmEngineProjectSetEntrypointArguments(TmEngineProjectRef project, int argc,
                                           const char* const* argv);
void TmEngineProjectDestroy(TmEngineProjectRef project);

// Creates the view (a top-level window, hidden) of the given size in physical pixels and an engine
// that loads the app module. The app's entry point runs once the event loop runs, so plug-ins
// registered right after this call are in place before the app's first channel call.
// Returns NULL, after writing "Failed to create view controller." to stderr, when the app module
// is missing or broken or the view cannot be made.
TmViewControllerRef TmViewControllerCreate(int width, int height, TmEngineProjectRef project);
void TmViewControllerDestroy(TmViewControllerRef controller);
TmEngineRef TmViewControllerGetEngine(TmViewControllerRef controller);
TmViewRef TmViewControllerGetView(TmViewControllerRef controller);

// Dots per inch of the screen nearest to the given point (physical pixels); 96 is scale 1.
double TmEngineGetDpiForPoint(int x, int y);

void TmViewSetTitle(TmViewRef view, const char* utf8_title);
// Position and size in physical pixels.
void TmViewSetGeometry(TmViewRef view, int x, int y, int width, int height);
void TmViewShow(TmViewRef view);
int TmViewIsVisible(TmViewRef view);

// The view's native window (an HWND on Windows), for a host window that embeds the view as its
// child content.
void* TmViewGetNativeWindow(TmViewRef view);

// Offers a message of the host's top-level window to the engine and its plug-ins before the host
// handles it. Returns non-zero, with the answer in *result, when the engine handled it.
int TmViewControllerHandleTopLevelWindowProc(TmViewControllerRef controller, void* window,
                                             unsigned int message, uintptr_t wparam,
                                             intptr_t lparam, intptr_t* result);

// Dots per inch of the given monitor (an HMONITOR on Windows); 96 is scale 1.
double TmEngineGetDpiForMonitor(void* monitor);

// Asks the engine to reload the system's fonts (the host saw the installed fonts change).
void TmEngineReloadSystemFonts(TmEngineRef engine);

// Rebinds the engine's own output streams to the process's standard streams after the host
// attached or opened a console.
void TmEngineResyncOutputStreams(void);

// The registrar a plug-in registers its channels with.
TmPluginRegistrarRef TmEngineGetPluginRegistrarForPlugin(TmEngineRef engine,
                                                         const char* plugin_name);

typedef void (*TmVoidCallback)(void* user_data);
// Called once, after the app has put its first content into the view.
void TmEngineSetNextFrameCallback(TmEngineRef engine, TmVoidCallback callback, void* user_data);

// Runs the event loop until the view is closed or the app asks to exit; returns the exit code.
int TmEngineRunLoop(void);

// POSIX only: the given signals (SIGTERM, SIGINT) end the event loop as a normal quit with exit
// code 0, so the app ends its work (aboutToQuit) before the program returns. Call after
// TmEngineInitialize. Returns 0 on success.
int TmEngineQuitOnSignals(const int* signal_numbers, int count);

// Ends the UI application made by TmEngineInitialize. Call last, after every view controller is
// destroyed; the process must not use the engine afterwards.
void TmEngineShutdown(void);

#ifdef __cplusplus
}
#endif

#endif  // TELMORA_ENGINE_H
