// The services that screens and controllers reach, owned by the app root for the whole run.
#pragma once

#include <functional>

namespace telmora {
class Messenger;
}

namespace app {

class ApiClient;
struct AppSettings;
class AppController;
class ControllerRegistry;
class DeviceConfigStore;
class Notifier;
class PrefsHelper;
class Router;
class SessionController;

struct AppServices {
    telmora::Messenger* messenger = nullptr;
    PrefsHelper* prefs = nullptr;
    ApiClient* api = nullptr;
    ControllerRegistry* registry = nullptr;
    Notifier* notifier = nullptr;
    Router* router = nullptr;
    AppController* appController = nullptr;
    SessionController* session = nullptr;
    DeviceConfigStore* deviceConfig = nullptr;
    const AppSettings* settings = nullptr;
    // Closes the app (the platform's request to pop the last route).
    std::function<void()> quitApp;
};

}  // namespace app
