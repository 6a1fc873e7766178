// Two installations on one machine: the controller signs in, types the host's device ID and
// connection password on the connect tab and connects; a wrong password is refused.
#include <gtest/gtest.h>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/dev_server_process.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/ui_flows.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

using e2e::eventually;

using nlohmann::json;
using namespace e2e::points;

const char* kPhone = "13800000000";
const char* kPassword = "secret-123";

class ConnectTab : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hostDisplay.ok() && controllerDisplay.ok()) << "Xvfb did not start";
        ASSERT_TRUE(server.ok()) << "devserver did not start";
        for (e2e::AppInstance* app : {&host, &controller}) {
            server.configure(*app);
            ASSERT_TRUE(app->writePreferences({{"showPrivacyDialog", "\"false\""}}));
        }
        // The host first, so that the one bound device is the host.
        ASSERT_TRUE(host.start());
        ASSERT_TRUE(host.waitForOutput("SignalingState.ConnectionOpen"))
            << host.output().toStdString();
        json bound;
        ASSERT_TRUE(eventually([&] {
            bound = server.hook("GET", "/__test/signal/connections").value_or(json());
            return bound.contains("bound") && bound["bound"].size() == 1;
        })) << bound.dump();
        hostId = bound["bound"].begin().key();
        // The password the host went online with.
        ASSERT_TRUE(eventually([&] {
            const json requests = server.hook("GET", "/__test/requests").value_or(json::array());
            for (const json& request : requests) {
                const json body = json::parse(request.value("body", ""), nullptr, false);
                if (request.value("path", "") == "/api/base/updateDeviceByApp" &&
                    body.is_object() && body.value("connId", json()) == hostId &&
                    body["connPwd"].is_string()) {
                    hostPwd = body["connPwd"].get<std::string>();
                }
            }
            return !hostPwd.empty();
        }));

        // The controller's user signed in earlier (the login page has its own test).
        const std::string token = server.signIn(kPhone, kPassword);
        ASSERT_FALSE(token.empty());
        const json login{{"unregistered", false}, {"appToken", token}, {"userName", kPhone}};
        ASSERT_TRUE(
            controller.writePreferences({{"showPrivacyDialog", "\"false\""},
                                         {"login_data", QString::fromStdString(login.dump())}}));
        ASSERT_TRUE(controller.start());
        ASSERT_TRUE(controller.waitForOutput("SignalingState.ConnectionOpen"))
            << controller.output().toStdString();
        ASSERT_TRUE(controller.waitForWindow());
    }

    // Types the ID and password into the connect tab and presses "立即连接".
    void connectWith(const std::string& id, const std::string& password) {
        ASSERT_TRUE(controller.click(kDeviceIdX, kDeviceIdY));
        ASSERT_TRUE(controller.type(QString::fromStdString(id)));
        ASSERT_TRUE(controller.click(kPasswordX, kPasswordY));
        ASSERT_TRUE(controller.type(QString::fromStdString(password)));
        ASSERT_TRUE(controller.clickUntil(kConnectX, kConnectY, "connectPeer"))
            << controller.output().toStdString();
    }

    void expectSessionEndsOnTheOtherSideWhenKilled(e2e::AppInstance& dying,
                                                   e2e::AppInstance& survivor) {
        connectWith(hostId, hostPwd);
        ASSERT_TRUE(survivor.waitForOutput("========== connected ===========", 30000))
            << survivor.output().toStdString();
        const QString hangup = QStringLiteral("] [debug] hangup");
        const int before = int(survivor.output().count(hangup));
        dying.kill();
        ASSERT_TRUE(survivor.waitForOutput(hangup, 15000, before + 1))
            << survivor.output().toStdString();
    }

    std::vector<json> relayed(const std::string& type) {
        std::vector<json> frames;
        const json all = server.hook("GET", "/__test/signal/messages").value_or(json::array());
        for (const json& frame : all) {
            if (frame.value("type", json()) == type) {
                frames.push_back(frame);
            }
        }
        return frames;
    }

    // Each installation on a display of its own, like two machines: keys typed for the
    // controller cannot reach the host's window.
    e2e::VirtualDisplay hostDisplay;
    e2e::VirtualDisplay controllerDisplay;
    e2e::DevServerProcess server{{"--account", QString("%1:%2").arg(kPhone, kPassword)}};
    e2e::AppInstance host{hostDisplay.display()};
    e2e::AppInstance controller{controllerDisplay.display()};
    std::string hostId;
    std::string hostPwd;
};

TEST_F(ConnectTab, RightPasswordConnectsBothSides) {
    connectWith(hostId, hostPwd);
    ASSERT_TRUE(host.waitForOutput("session created")) << host.output().toStdString();
    ASSERT_TRUE(controller.waitForOutput("========== connected ===========", 30000))
        << controller.output().toStdString();
    ASSERT_TRUE(host.waitForOutput("========== connected ===========", 30000))
        << host.output().toStdString();
    const std::vector<json> auths = relayed("auth");
    ASSERT_EQ(auths.size(), 1u);
    EXPECT_EQ(auths.front()["data"]["to"], hostId);
}

// A side whose program dies ends the session on the other side within 15 seconds.
TEST_F(ConnectTab, KillingTheHostEndsTheSessionOnTheController) {
    expectSessionEndsOnTheOtherSideWhenKilled(host, controller);
}

TEST_F(ConnectTab, KillingTheControllerEndsTheSessionOnTheHost) {
    expectSessionEndsOnTheOtherSideWhenKilled(controller, host);
}

TEST_F(ConnectTab, WrongPasswordIsRefused) {
    connectWith(hostId, hostPwd == "100" ? "101" : "100");
    ASSERT_TRUE(eventually([&] { return relayed("authFail").size() == 1; }));
    EXPECT_EQ(relayed("authFail").front()["data"]["desc"], "密码错误");
    EXPECT_FALSE(host.output().contains("session created"));
}

}  // namespace
