#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/core/preload/PreloadController.h"
#include "app/core/routing/Router.h"
#include "app/core/state/AppController.h"
#include "tests/support/qt_wait.h"

namespace {

using app::PreloadController;

class PreloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs);
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
        router = std::make_unique<app::Router>(
            registry, std::vector<app::RouteDefinition>{{"/preload", {}, {}, {}, {}, {}},
                                                        {"/home", {}, {}, {}, {}, {}},
                                                        {"/agreement", {}, {}, {}, {}, {}}});
        router->offAllNamed("/preload");
    }
    std::unique_ptr<PreloadController> start() {
        auto controller = std::make_unique<PreloadController>(appController.get(), *prefs, *router,
                                                              [this] { ++quits; });
        controller->onStart();
        return controller;
    }

    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    std::unique_ptr<app::AppController> appController;
    app::ControllerRegistry registry;
    std::unique_ptr<app::Router> router;
    int quits = 0;
};

TEST_F(PreloadTest, FirstRunAsksForConsentOverTheSplash) {
    auto controller = start();
    EXPECT_EQ(controller->slogan(), "TELMORA 连接自由");
    ASSERT_TRUE(tmtest::waitUntil([&] { return controller->consentDialogVisible(); }));
    EXPECT_EQ(router->stack(), QStringList{"/preload"});
}

TEST_F(PreloadTest, ConsentGivenGoesStraightHome) {
    prefs->setJson(app::prefs_keys::kShowPrivacyDialog, "false");
    auto controller = start();
    ASSERT_TRUE(tmtest::waitUntil([&] { return router->currentRoute() == "/home"; }));
    EXPECT_EQ(router->stack(), QStringList{"/home"});
    EXPECT_FALSE(controller->consentDialogVisible());
}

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
    EXPECT_EQ(pushes.at(0).at(2).toMap().value("params").toMap().value("type").toString(),
              "policy");
    EXPECT_TRUE(controller->consentDialogVisible());
}

}  // namespace
