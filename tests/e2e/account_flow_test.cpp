// A user signs in through the login page of the running program, against the local server.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/dev_server_process.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

// Points of the 1280 × 740 main window (window coordinates).
constexpr int kMineTabX = 44, kMineTabY = 310;        // "我的" in the navigation rail
constexpr int kMineHeaderX = 603, kMineHeaderY = 96;  // the header: "未登录（点击登录）"
constexpr int kPhoneX = 603, kPhoneY = 437;           // the login page's phone field

const char* kPhone = "13800000000";
const char* kPassword = "secret-123";

TEST(AccountFlow, SignInThroughTheLoginPage) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ok());
    e2e::DevServerProcess server({"--account", QString("%1:%2").arg(kPhone, kPassword)});
    ASSERT_TRUE(server.ok()) << "devserver did not start";

    e2e::AppInstance app(display.display());
    server.configure(app);
    ASSERT_TRUE(app.writePreferences({{"showPrivacyDialog", "\"false\""}}));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput("route replace all with /home")) << app.output().toStdString();
    ASSERT_TRUE(app.waitForWindow());

    // 我的 → the header of a signed-out user → the login page.
    ASSERT_TRUE(app.clickUntil(kMineTabX, kMineTabY, "home tab 3")) << app.output().toStdString();
    ASSERT_TRUE(app.clickUntil(kMineHeaderX, kMineHeaderY, "route push /login"))
        << app.output().toStdString();
    ASSERT_TRUE(app.waitForOutput("<-- 200")) << "no captcha";
    QThread::msleep(600);  // the page slides in from the bottom; its fields settle after that

    ASSERT_TRUE(app.click(kPhoneX, kPhoneY));
    ASSERT_TRUE(app.type(kPhone));
    ASSERT_TRUE(app.pressKey("Tab"));
    ASSERT_TRUE(app.type(kPassword));
    ASSERT_TRUE(app.pressKey("Tab"));
    const auto captcha = server.hook("GET", "/__test/captcha");
    ASSERT_TRUE(captcha && (*captcha)["answer"].is_string());
    ASSERT_TRUE(app.type(QString::fromStdString((*captcha)["answer"].get<std::string>())));
    ASSERT_TRUE(app.pressKey("Return"));

    // Signed in: the login is stored and the stack is back to the home page alone.
    ASSERT_TRUE(app.waitForOutput("route replace all with /home", 20000, 2))
        << app.output().toStdString();
    const QJsonObject preferences = QJsonDocument::fromJson(app.preferences()).object();
    ASSERT_TRUE(preferences.contains("login_data")) << app.output().toStdString();
    const QJsonObject login =
        QJsonDocument::fromJson(preferences.value("login_data").toString().toUtf8()).object();
    EXPECT_FALSE(login.value("appToken").toString().isEmpty());
    EXPECT_EQ(login.value("userName").toString(), kPhone);
    EXPECT_FALSE(login.contains("isAdmin"));
}

}  // namespace
