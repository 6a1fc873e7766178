/*
 * Connects each native plug-in to the engine by asking for a registrar under the plug-in's name
 * and passing it to that plug-in's register function. The engine reference is used unchecked, so
 * the caller rules out null first, as OnWindowCreated does.
 */
#include "runner/windows/plugin_registration.h"

#include "plugins/file_selector/file_selector_plugin.h"
#include "plugins/media/media_plugin.h"
#include "plugins/permissions/permissions_plugin.h"
#include "plugins/rsa/rsa_plugin.h"
#include "plugins/screen_info/screen_info_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "plugins/window_manager/window_manager_plugin.h"

namespace runner {

// A new plug-in needs its header above and a pair of its own here: register function and name
// constant. The same lookup serves every name, so take care that the two belong together.
void RegisterNativePlugins(TmEngineRef engine) {
    // Order: RSA operations, file selection, real-time media, permission requests,
    // screen information, URL launching, window management.
    RsaPluginRegisterWithRegistrar(TmEngineGetPluginRegistrarForPlugin(engine, kRsaPluginName));
    FileSelectorPluginRegisterWithRegistrar(
        TmEngineGetPluginRegistrarForPlugin(engine, kFileSelectorPluginName));
    MediaPluginRegisterWithRegistrar(TmEngineGetPluginRegistrarForPlugin(engine, kMediaPluginName));
    PermissionsPluginRegisterWithRegistrar(
        TmEngineGetPluginRegistrarForPlugin(engine, kPermissionsPluginName));
    ScreenInfoPluginRegisterWithRegistrar(
        TmEngineGetPluginRegistrarForPlugin(engine, kScreenInfoPluginName));
    UrlLauncherPluginRegisterWithRegistrar(
        TmEngineGetPluginRegistrarForPlugin(engine, kUrlLauncherPluginName));
    WindowManagerPluginRegisterWithRegistrar(
        TmEngineGetPluginRegistrarForPlugin(engine, kWindowManagerPluginName));
}

}  // namespace runner
