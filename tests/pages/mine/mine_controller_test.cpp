/*
 * Checks that the name and the menu of the controller follow the shared sign-in state. The test
 * writes a user into the preferences, has AppController load it, and then reads the result back
 * through MineController, which learns of the change without being called directly.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/core/api/ApiClient.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/pages/mine/MineController.h"

namespace {

using app::Json;

class MineControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        prefs = app::PrefsHelper::open(dir.filePath("prefs.json"), &error);
        ASSERT_TRUE(prefs);
        appController = std::make_unique<app::AppController>(*prefs, nullptr);
        // Nothing listens on this port: the controller's own refresh yields nothing.
        api = std::make_unique<app::ApiClient>(app::ApiConfig{"127.0.0.1:9", {}, 500, 500}, *prefs,
                                               notifier);
        mine = std::make_unique<app::MineController>(*appController, *api);
    }
    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    app::Notifier notifier;
    std::unique_ptr<app::AppController> appController;
    std::unique_ptr<app::ApiClient> api;
    // Declared last and so destroyed first: it was built on references to appController and api,
    // which have to outlive it.
    std::unique_ptr<app::MineController> mine;
};

TEST_F(MineControllerTest, HeaderAndEntriesFollowTheSignInState) {
    EXPECT_EQ(mine->displayName(), "未登录（点击登录）");
    EXPECT_EQ(mine->menuEntries().size(), 5);

    QSignalSpy changed(mine.get(), &app::MineController::userChanged);
    // Writing the preferences is only half of a sign-in; loadLoginUser() below brings the stored
    // user into the running state. The spy has to exist before that call to catch the signal.
    prefs->setJson(
        app::prefs_keys::kLoginData,
        Json{{"unregistered", false}, {"appToken", "t"}, {"nickName", "小李"}, {"isAdmin", 1}});
    appController->loadLoginUser();
    EXPECT_GE(changed.size(), 1);
    EXPECT_EQ(mine->displayName(), "小李");
    ASSERT_EQ(mine->menuEntries().size(), 6);
    EXPECT_EQ(mine->menuEntries().last().toMap().value("label").toString(), "管理员");

    appController->logout();
    EXPECT_EQ(mine->displayName(), "未登录（点击登录）");
}

}  // namespace
