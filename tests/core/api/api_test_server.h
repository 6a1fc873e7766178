// The account server in-process on a free port, an ApiClient pointed at it with the build's
// test CA, and a signed-in login, for the REST client's tests.
#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/core/api/ApiClient.h"
#include "app/core/routing/Router.h"
#include "app/core/services/AppServices.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "devserver/DevServer.h"

namespace tmtest {

class ApiTestServer : public ::testing::Test {
protected:
    static constexpr const char* kPhone = "13800000000";
    static constexpr const char* kPassword = "secret-123";

    void SetUp() override;
    // A client with the given CA file ("" for the system's CAs only) and time-out.
    std::unique_ptr<app::ApiClient> makeClient(const QString& caFile, int timeoutMs = 3000);
    // Signs in through the real endpoints and stores the login as the app does; returns the token.
    std::string signIn();
    // The server's record of every request since the last clear.
    const app::Json& requests();
    // A header of a recorded request, by case-insensitive name.
    static std::optional<std::string> header(const app::Json& request, const std::string& name);
    void setFault(const QString& path, const QString& fault);
    // The app over this server: an app-state controller, the services the routes take, a router
    // over the given route table (starting on "/home") and spies on the toasts and notices.
    void startApp(
        const std::function<std::vector<app::RouteDefinition>(app::AppServices&)>& routeTable);

    QTemporaryDir dir;
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<app::PrefsHelper> prefs;
    app::Notifier notifier;
    app::ControllerRegistry registry;
    std::unique_ptr<app::Router> router;
    std::unique_ptr<app::ApiClient> client;
    std::unique_ptr<app::AppController> appController;
    app::AppServices services;
    std::unique_ptr<QSignalSpy> toasts;
    std::unique_ptr<QSignalSpy> resultToasts;
    std::unique_ptr<QSignalSpy> snacks;
    QString host;
    QString caFile = QStringLiteral(TM_DEV_KEYS_DIR "/ca.pem");
};

}  // namespace tmtest
