// A user signs in through the login page of the running program, against the local server.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/dev_server_process.h"
#include "tests/e2e/support/ui_flows.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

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

    ASSERT_TRUE(e2e::signInThroughLoginPage(app, server, kPhone, kPassword))
        << app.output().toStdString();

    // Signed in: the login is stored and the stack is back to the home page alone.
    const QJsonObject preferences = QJsonDocument::fromJson(app.preferences()).object();
    ASSERT_TRUE(preferences.contains("login_data")) << app.output().toStdString();
    const QJsonObject login =
        QJsonDocument::fromJson(preferences.value("login_data").toString().toUtf8()).object();
    EXPECT_FALSE(login.value("appToken").toString().isEmpty());
    EXPECT_EQ(login.value("userName").toString(), kPhone);
    // The sign-in stores no administrator mark; the user-record refresh that the home page may
    // already have run writes the whole record back, with it.
    if (login.contains("isAdmin")) {
        EXPECT_TRUE(app.output().contains("/user/getUserInfo")) << app.output().toStdString();
    }
}

}  // namespace
