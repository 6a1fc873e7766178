// The composition root of the app module: the start-up sequence and everything that lives for
// the whole run (preferences, key pair, registry with the permanent controllers, router, root
// view).
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QThreadPool>
#include <memory>
#include <vector>

#include "app/core/routing/ControllerRegistry.h"
#include "app/core/services/AppServices.h"
#include "app/core/services/Notifier.h"
#include "app/core/settings/AppSettings.h"

namespace telmora {
class EngineContext;
}

namespace app {

class ApiClient;
class AppCrypto;
class DeviceConfigStore;
class PrefsHelper;
class Router;

// Window options applied on desktop platforms before the window is shown.
struct WindowOptions {
    int width = 1280;
    int height = 740;
    bool center = true;
    quint32 backgroundArgb = 0x00000000;  // fully transparent
    bool skipTaskbar = false;
};

class AppRoot : public QObject {
    Q_OBJECT
public:
    explicit AppRoot(telmora::EngineContext& engine);
    ~AppRoot() override;

    // Schedules the start-up and returns at once.
    void start();
    // The program is quitting (the main loop has ended): a live session is ended with the peer
    // told, before anything is torn down.
    void prepareToQuit();

    const AppServices& services() const { return services_; }

private:
    QCoro::Task<> prepareWindow();
    QCoro::Task<> initApp();
    void putGlobalControllers();
    // The style and the background loading of the first screen's QML, begun before initApp so
    // that both run at once.
    void prepareQml();
    void buildApp();
    // Start-up cannot go on: log, tell stderr, leave with exit code 1.
    void fail(const QString& reason);

    telmora::EngineContext& engine_;
    std::optional<AppSettings> settings_;
    std::unique_ptr<AppCrypto> crypto_;
    std::unique_ptr<PrefsHelper> prefs_;
    std::unique_ptr<DeviceConfigStore> deviceConfig_;
    std::unique_ptr<ApiClient> api_;
    ControllerRegistry registry_;
    Notifier notifier_;
    std::unique_ptr<Router> router_;
    // Start-up work that must not hold up the UI thread.
    QThreadPool startupWork_;
    // The first screen's QML, loading in the background until the root view is built.
    std::vector<std::unique_ptr<QQmlComponent>> preloads_;
    QPointer<QQuickItem> rootView_;
    AppServices services_;
};

bool isDesktop();

}  // namespace app
