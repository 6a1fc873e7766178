// The seven native plug-ins as the runner links them, each recording that it was registered and
// with which registrar.
#include <string>

#include "plugins/file_selector/file_selector_plugin.h"
#include "plugins/media/media_plugin.h"
#include "plugins/permissions/permissions_plugin.h"
#include "plugins/rsa/rsa_plugin.h"
#include "plugins/screen_info/screen_info_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "plugins/window_manager/window_manager_plugin.h"
#include "test_engine_control.h"

namespace {

// Turns a registration call into one line in the engine's record. An exported entry point passes
// its fixed role word and the registrar it was given to a shared helper, which asks the engine
// which plug-in name that registrar was made for. A test can then compare role and name, and see
// the order of registration among the engine's other records.
void recordRegistration(const char* role, TmPluginRegistrarRef registrar) {
    // A registrar made for "Foo" and passed to the rsa entry point gives "register rsa with Foo";
    // one the engine did not make leaves the name blank.
    TmTestEngineRecord(
        (std::string("register ") + role + " with " + TmTestEngineRegistrarName(registrar))
            .c_str());
}

}  // namespace

extern "C" {

__declspec(dllexport) void RsaPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar) {
    recordRegistration("rsa", registrar);
}
__declspec(dllexport) void FileSelectorPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar) {
    recordRegistration("file-selector", registrar);
}
__declspec(dllexport) void MediaPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar) {
    recordRegistration("media", registrar);
}
__declspec(dllexport) void PermissionsPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar) {
    recordRegistration("permissions", registrar);
}
__declspec(dllexport) void ScreenInfoPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar) {
    recordRegistration("screen-info", registrar);
}
__declspec(dllexport) void UrlLauncherPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar) {
    recordRegistration("url-launcher", registrar);
}
__declspec(dllexport) void WindowManagerPluginRegisterWithRegistrar(
    TmPluginRegistrarRef registrar) {
    recordRegistration("window-manager", registrar);
}

}  // extern "C"
