// The account pages against the real account server: the app state, the services the routes
// read, and a router whose "/login" and "/registry" are the app's own routes.
#pragma once

#include <QSignalSpy>
#include <memory>

#include "app/core/services/AppServices.h"
#include "app/core/state/AppController.h"
#include "app/pages/account/login/LoginRoute.h"
#include "app/pages/account/registration/RegistrationRoute.h"
#include "app/pages/agreement/AgreementRoute.h"
#include "tests/core/api/api_test_server.h"

namespace tmtest {

class AccountScreenTest : public ApiTestServer {
protected:
    void SetUp() override {
        ApiTestServer::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        startApp([](app::AppServices& services) {
            return std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}},
                                                     app::loginRoute(services),
                                                     app::registrationRoute(services),
                                                     app::agreementRoute(services)};
        });
    }

    // The requests the server received for one endpoint path (e.g. "/base/login").
    std::vector<app::Json> requestsTo(const std::string& path) {
        std::vector<app::Json> found;
        for (const app::Json& request : requests()) {
            const std::string target = request["path"].get<std::string>();
            if (target == "/api" + path) {
                found.push_back(request);
            }
        }
        return found;
    }
    static app::Json bodyOf(const app::Json& request) {
        return app::Json::parse(request["body"].get<std::string>());
    }
    // Every notice shown so far as "title/text".
    QStringList snackTexts() const {
        QStringList texts;
        for (const QList<QVariant>& snack : *snacks) {
            texts << snack[0].toString() + "/" + snack[1].toString();
        }
        return texts;
    }
    std::optional<std::string> storedLoginText() const {
        return prefs->getString(app::prefs_keys::kLoginData);
    }
};

}  // namespace tmtest
