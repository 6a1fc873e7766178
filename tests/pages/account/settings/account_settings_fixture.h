// The account settings screens against the real account server: the app's router with the
// settings routes, an app-state controller and a login stored the way the login page stores it.
#pragma once

#include <QSignalSpy>
#include <memory>
#include <string>
#include <vector>

#include "app/core/services/AppServices.h"
#include "app/core/state/AppController.h"
#include "tests/core/api/api_test_server.h"

namespace tmtest {

class AccountSettingsFixture : public ApiTestServer {
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs in through the real endpoints, stores the login map the login page builds from the
    // answer and loads it into the app-state controller. Forgets the requests made so far.
    void signInAsApp();
    // Stores the credentials the silent re-login sends.
    void storeCredentials(const std::string& password = kPassword);
    // The recorded requests to one endpoint ("/api/..." path).
    std::vector<app::Json> requestsTo(const std::string& path);
    // Whether the account server accepts these credentials now.
    bool serverAcceptsSignIn(const std::string& password);
    // Deletes the controllers of closed routes, as the event loop would.
    static void dropReleased();

    // Texts of the toasts shown so far, information toasts marked with a leading "i:".
    QStringList toastTexts() const;
};

}  // namespace tmtest
