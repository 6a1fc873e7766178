// The local servers keep their state in their data folder: an installation that comes back after
// the server restarted on the same folder has the same device ID and connection password.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <utility>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/dev_server_process.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

using nlohmann::json;

const QString kOnline = QStringLiteral("SignalingState.ConnectionOpen");

// The device ID the app went online with and the connection password it reported for it.
std::pair<std::string, std::string> onlineIdentity(e2e::DevServerProcess& server) {
    std::string id, password;
    e2e::eventually([&] {
        const json bound =
            server.hook("GET", QStringLiteral("/__test/signal/connections")).value_or(json());
        if (!bound.contains("bound") || bound["bound"].size() != 1) {
            return false;
        }
        id = bound["bound"].begin().key();
        password = server.reportedConnPwd(id);
        return !password.empty();
    });
    return {id, password};
}

TEST(ServerRestart, TheAppKeepsItsDeviceIdAndPasswordWhenTheServerRestartsOnItsFolder) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    QTemporaryDir dataDir;
    e2e::AppInstance app(display.display());
    ASSERT_TRUE(app.writePreferences({{"showPrivacyDialog", "\"false\""}}));

    std::pair<std::string, std::string> before;
    {
        e2e::DevServerProcess server({}, dataDir.path());
        ASSERT_TRUE(server.ok()) << "devserver did not start";
        server.configure(app);
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForOutput(kOnline)) << app.output().toStdString();
        before = onlineIdentity(server);
        ASSERT_FALSE(before.second.empty()) << app.output().toStdString();
        app.stop();
    }  // the server ends here, as a stopped service would

    e2e::DevServerProcess server({}, dataDir.path());
    ASSERT_TRUE(server.ok()) << "devserver did not start again";
    server.configure(app);  // it listens on other ports now
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput(kOnline)) << app.output().toStdString();
    const auto after = onlineIdentity(server);
    EXPECT_EQ(after.first, before.first) << app.output().toStdString();
    EXPECT_EQ(after.second, before.second) << "the server handed out a new password";
}

}  // namespace
