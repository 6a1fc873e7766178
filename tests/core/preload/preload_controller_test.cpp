/*
 * Follows the splash controller from its start to each way out: the consent dialog, the home page
 * or quitting. The fixture brings up the app with three routes and puts the router on "/preload";
 * a test then calls start() and waits for the controller to decide. That decision rests on the
 * stored privacy value: absent means ask, the text "false" means go home. Results are read from
 * the router's stack, the preferences and a count of quit requests.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/preload/PreloadController.h"
#include "app/core/routing/Router.h"
#include "app/core/state/AppController.h"
#include "app/pages/agreement/AgreementController.h"
#include "app/pages/agreement/AgreementRoute.h"
#include "tests/core/api/api_test_server.h"
#include "tests/support/qt_wait.h"

namespace {

using app::PreloadController;

// The preload controller over a router whose "/agreement" is the app's own route, against the
// real account server.
class PreloadTest : public tmtest::ApiTestServer {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before the app is started on an incomplete fixture.
    void SetUp() override {
        ApiTestServer::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The routes come from a callback because the agreement route needs the app's services.
        // The other two carry just a name, since these tests look at the stack and not at pages.
        startApp([](app::AppServices& services) {
            return std::vector<app::RouteDefinition>{{"/preload", {}, {}, {}, {}, {}},
                                                     {"/home", {}, {}, {}, {}, {}},
                                                     app::agreementRoute(services)};
        });
        // Has to come before start(), because the tests expect the controller to begin with
        // "/preload" as the only route.
        router->offAllNamed("/preload");
    }
    // The controller is made outside a registry, so onStart is called by hand. Its quit callback
    // only adds to the count, which keeps the test process running.
    std::unique_ptr<PreloadController> start() {
        auto controller = std::make_unique<PreloadController>(appController.get(), *prefs, *router,
                                                              [this] { ++quits; });
        controller->onStart();
        return controller;
    }

    int quits = 0;
};

TEST_F(PreloadTest, FirstRunAsksForConsentOverTheSplash) {
    auto controller = start();
    EXPECT_EQ(controller->slogan(), "TELMORA 连接自由");
    ASSERT_TRUE(tmtest::waitUntil([&] { return controller->consentDialogVisible(); }));
    EXPECT_EQ(router->stack(), QStringList{"/preload"});
}

// The dialog must not show at all here, so the test waits for the route and checks the dialog
// afterwards.
TEST_F(PreloadTest, ConsentGivenGoesStraightHome) {
    prefs->setJson(app::prefs_keys::kShowPrivacyDialog, "false");
    auto controller = start();
    ASSERT_TRUE(tmtest::waitUntil([&] { return router->currentRoute() == "/home"; }));
    EXPECT_EQ(router->stack(), QStringList{"/home"});
    EXPECT_FALSE(controller->consentDialogVisible());
}

// Nothing waits after acceptConsent, so the stored value and the new route must be in place when
// it returns. "/home" replaces the splash instead of being pushed, which leaves no way back to it.
TEST_F(PreloadTest, AcceptingStoresTheConsentAndGoesHome) {
    auto controller = start();
    ASSERT_TRUE(tmtest::waitUntil([&] { return controller->consentDialogVisible(); }));
    controller->acceptConsent();
    EXPECT_FALSE(controller->consentDialogVisible());
    EXPECT_EQ(prefs->getString(app::prefs_keys::kShowPrivacyDialog),
              std::optional<std::string>("\"false\""));
    EXPECT_EQ(router->stack(), QStringList{"/home"});
    EXPECT_EQ(quits, 0);
}

// With no value stored, the next start finds the same state as a first run and asks again.
TEST_F(PreloadTest, DecliningQuitsAndRemembersNothing) {
    auto controller = start();
    ASSERT_TRUE(tmtest::waitUntil([&] { return controller->consentDialogVisible(); }));
    controller->declineConsent();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(prefs->getString(app::prefs_keys::kShowPrivacyDialog));
    EXPECT_EQ(router->stack(), QStringList{"/preload"});
}

TEST_F(PreloadTest, TheLinkOpensThePolicyOnTopOfTheDialog) {
    auto controller = start();
    ASSERT_TRUE(tmtest::waitUntil([&] { return controller->consentDialogVisible(); }));
    QSignalSpy pushes(router.get(), &app::Router::pushRequested);
    controller->openAgreement();
    EXPECT_EQ(router->stack(), (QStringList{"/preload", "/agreement"}));
    ASSERT_EQ(pushes.size(), 1);
    // Argument 2 of the push signal is the map of page properties: the route's parameters are
    // under "params" and the page's controller under "controller".
    EXPECT_EQ(pushes.at(0).at(2).toMap().value("params").toMap().value("type").toString(),
              "policy");
    auto* agreement = qobject_cast<app::AgreementController*>(
        pushes.at(0).at(2).toMap().value("controller").value<QObject*>());
    ASSERT_TRUE(agreement);
    EXPECT_EQ(agreement->type(), "policy");
    // The link passes a type but no title, so the title stays empty.
    EXPECT_EQ(agreement->title(), "");
    // The page shows the server's policy text.
    ASSERT_TRUE(tmtest::waitUntil([&] { return !agreement->content().isEmpty(); }));
    EXPECT_TRUE(agreement->content().startsWith("用户服务协议与隐私政策"));
    EXPECT_TRUE(controller->consentDialogVisible());
    // Back from the agreement: the dialog is still open over the splash.
    router->back();
    EXPECT_EQ(router->stack(), QStringList{"/preload"});
    EXPECT_TRUE(controller->consentDialogVisible());
}

}  // namespace
