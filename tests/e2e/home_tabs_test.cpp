// The home page of a new installation against the local servers: the connect tab sends a
// signed-out user to sign in, and a connection password renewed on the this-device tab is the one
// the device registers with after a restart.
#include <gtest/gtest.h>

#include <optional>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/dev_server_process.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/ui_flows.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

using e2e::eventually;

using nlohmann::json;

using namespace e2e::points;

class HomeTabs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        ASSERT_TRUE(server.ok()) << "devserver did not start";
        server.configure(app);
        ASSERT_TRUE(app.writePreferences({{"showPrivacyDialog", "\"false\""}}));
    }

    // The connection passwords the device sent the server, oldest first, with the path that
    // carried each.
    std::vector<std::pair<std::string, std::string>> sentPasswords() {
        std::vector<std::pair<std::string, std::string>> sent;
        const json requests = server.hook("GET", "/__test/requests").value_or(json::array());
        for (const json& request : requests) {
            const std::string path = request.value("path", "");
            if (path != "/api/base/createDeviceByApp" && path != "/api/base/updateDeviceByApp") {
                continue;
            }
            const json body = json::parse(request.value("body", ""), nullptr, false);
            if (body.is_object() && body.contains("connPwd") && body["connPwd"].is_string()) {
                sent.emplace_back(path, body["connPwd"].get<std::string>());
            }
        }
        return sent;
    }

    e2e::VirtualDisplay display;
    e2e::DevServerProcess server;
    e2e::AppInstance app{display.display()};
};

TEST_F(HomeTabs, SignedOutConnectOpensTheLoginPage) {
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput("SignalingState.ConnectionOpen")) << app.output().toStdString();
    ASSERT_TRUE(app.waitForWindow());
    ASSERT_TRUE(app.clickUntil(kConnectX, kConnectY, "route push /login"))
        << app.output().toStdString();
}

TEST_F(HomeTabs, RenewedPasswordIsStoredSentAndRegisteredAfterARestart) {
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput("SignalingState.ConnectionOpen")) << app.output().toStdString();
    ASSERT_TRUE(app.waitForWindow());
    ASSERT_TRUE(eventually([&] { return !sentPasswords().empty(); }));
    const std::string first = sentPasswords().back().second;

    ASSERT_TRUE(app.clickUntil(kThisDeviceTabX, kThisDeviceTabY, "home tab 1"))
        << app.output().toStdString();
    ASSERT_TRUE(app.clickUntil(kRenewX, kRenewY, "connection password: renewed and stored"))
        << app.output().toStdString();
    // The server hears of the new password at once.
    ASSERT_TRUE(eventually([&] {
        const auto sent = sentPasswords();
        return sent.back().first == "/api/base/updateDeviceByApp" && sent.back().second != first;
    }));
    const std::string renewed = sentPasswords().back().second;
    EXPECT_EQ(renewed.size(), 3u);
    EXPECT_GE(std::stoi(renewed), 100);
    EXPECT_LE(std::stoi(renewed), 998);

    // The next start goes online with the renewed password, not the first one (the registration
    // sends the stored password along, and the record comes back from the server with it).
    app.stop();
    const std::size_t before = sentPasswords().size();
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForOutput("SignalingState.ConnectionOpen")) << app.output().toStdString();
    std::optional<std::string> registered;
    ASSERT_TRUE(eventually([&] {
        const auto sent = sentPasswords();
        for (std::size_t i = before; i < sent.size(); ++i) {
            if (sent[i].first == "/api/base/updateDeviceByApp") {
                registered = sent[i].second;
                return true;
            }
        }
        return false;
    })) << app.output().toStdString();
    EXPECT_EQ(*registered, renewed);
}

}  // namespace
