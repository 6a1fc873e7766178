/*
 * Checks the two places where a signed-out user is stopped: a route guard that names another route
 * to open, and a function that runs its connect callback only for a signed-in user. Both ask the
 * AppController, which each test gets over a new, empty preferences file and which therefore
 * starts signed out.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/core/routing/AuthMiddleware.h"
#include "app/core/routing/ConnectGuard.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"

namespace {

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs) << error.toStdString();
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
    }
    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    // Declared after prefs, which it is built on, so it is destroyed first.
    std::unique_ptr<app::AppController> appController;
};

// An empty result means that the route may open. The same guard object changes its answer after
// setLoggedIn, so it must look at the state on each call and not once when it is made.
TEST_F(GuardTest, AuthMiddlewareSendsASignedOutUserToLogin) {
    app::AuthMiddleware guard(appController.get());
    EXPECT_EQ(guard.redirect("/setting"), std::optional<QString>("/login"));
    appController->setLoggedIn();
    EXPECT_EQ(guard.redirect("/setting"), std::nullopt);
    EXPECT_EQ(guard.redirect("/feedback"), std::nullopt);
}

// A missing controller counts as signed out, so the guard errs towards the login page.
TEST_F(GuardTest, AuthMiddlewareWithoutAppControllerRedirects) {
    app::AuthMiddleware guard(nullptr);
    EXPECT_EQ(guard.redirect("/feedback"), std::optional<QString>("/login"));
}

// The refused attempt shows one message and pushes "/login" over "/home". It isn't kept for later:
// after signing in the caller has to connect again, and the list then holds only that second call.
TEST_F(GuardTest, ConnectRequiresASignedInUser) {
    app::ControllerRegistry registry;
    app::Router router(registry,
                       {{"/home", {}, {}, {}, {}, {}}, {"/login", {}, "downToUp", {}, {}, {}}});
    router.offAllNamed("/home");
    app::Notifier notifier;
    QSignalSpy snacks(&notifier, &app::Notifier::snackRequested);
    QStringList connected;
    // Joins both arguments into one entry, so a swapped id and password would show up as
    // "321/123456789".
    auto connect = [&](const QString& id, const QString& pwd) { connected << id + "/" + pwd; };

    app::connectIfLoggedIn(*appController, notifier, router, "123456789", "321", connect);
    EXPECT_TRUE(connected.isEmpty());
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks.at(0).at(0).toString(), "提示");
    EXPECT_EQ(snacks.at(0).at(1).toString(), "登录后才能连接");
    EXPECT_EQ(router.stack(), (QStringList{"/home", "/login"}));

    appController->setLoggedIn();
    app::connectIfLoggedIn(*appController, notifier, router, "123456789", "321", connect);
    EXPECT_EQ(connected, QStringList{"123456789/321"});
    EXPECT_EQ(snacks.size(), 1);
}

}  // namespace
