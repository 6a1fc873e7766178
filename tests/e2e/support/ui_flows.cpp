/*
 * Signs a user in by driving the app's real login page with clicks and keys, following its
 * progress through the lines it prints. The captcha's answer comes from the development server's
 * test hook, and a step that fails ends the flow with false.
 */
#include "tests/e2e/support/ui_flows.h"

#include <QThread>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/dev_server_process.h"

namespace e2e {

bool signInThroughLoginPage(AppInstance& app, DevServerProcess& server, const QString& phone,
                            const QString& password) {
    using namespace points;
    // Counted first because the app may have printed this line before: with one already there, the
    // wait at the end needs a second.
    const int homesBefore = app.output().count(QStringLiteral("route replace all with /home"));
    if (!app.clickUntil(kMineTabX, kMineTabY, QStringLiteral("home tab 3")) ||
        !app.clickUntil(kMineHeaderX, kMineHeaderY, QStringLiteral("route push /login")) ||
        !app.waitForOutput(QStringLiteral("<-- 200"))) {
        return false;
    }
    QThread::msleep(600);  // the page slides in from the bottom; its fields settle after that
    const auto captcha = server.hook("GET", QStringLiteral("/__test/captcha"));
    if (!captcha || !(*captcha)["answer"].is_string()) {
        return false;
    }
    return app.click(kPhoneX, kPhoneY) && app.type(phone) && app.pressKey(QStringLiteral("Tab")) &&
           app.type(password) && app.pressKey(QStringLiteral("Tab")) &&
           app.type(QString::fromStdString((*captcha)["answer"].get<std::string>())) &&
           app.pressKey(QStringLiteral("Return")) &&
           app.waitForOutput(QStringLiteral("route replace all with /home"), 20000,
                             homesBefore + 1);
}

}  // namespace e2e
