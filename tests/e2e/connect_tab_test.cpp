// Two installations on one machine: the controller signs in, types the host's device ID and
// connection password on the connect tab and connects; a wrong password is refused.
#include <gtest/gtest.h>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/session_pair.h"
#include "tests/e2e/support/ui_flows.h"

namespace {

using e2e::eventually;

using nlohmann::json;
using namespace e2e::points;

class ConnectTab : public ::testing::Test {
protected:
    // The host online and the controller signed in, each on a display of its own like two
    // machines: keys typed for the controller cannot reach the host's window.
    void SetUp() override { ASSERT_TRUE(pair.start()) << pair.lastError().toStdString(); }

    // Types the ID and password into the connect tab and presses "立即连接".
    void connectWith(const std::string& id, const std::string& password) {
        ASSERT_TRUE(pair.controller().click(kDeviceIdX, kDeviceIdY));
        ASSERT_TRUE(pair.controller().type(QString::fromStdString(id)));
        ASSERT_TRUE(pair.controller().click(kPasswordX, kPasswordY));
        ASSERT_TRUE(pair.controller().type(QString::fromStdString(password)));
        ASSERT_TRUE(pair.controller().clickUntil(kConnectX, kConnectY, "connectPeer", 4, 5000))
            << pair.controller().output().toStdString();
    }

    void expectSessionEndsOnTheOtherSideWhenKilled(e2e::AppInstance& dying,
                                                   e2e::AppInstance& survivor) {
        connectWith(pair.hostId(), pair.hostPassword());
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
        const json all =
            pair.server().hook("GET", "/__test/signal/messages").value_or(json::array());
        for (const json& frame : all) {
            if (frame.value("type", json()) == type) {
                frames.push_back(frame);
            }
        }
        return frames;
    }

    e2e::SessionPair pair;
};

TEST_F(ConnectTab, RightPasswordConnectsBothSides) {
    connectWith(pair.hostId(), pair.hostPassword());
    ASSERT_TRUE(pair.host().waitForOutput("session created")) << pair.host().output().toStdString();
    ASSERT_TRUE(pair.controller().waitForOutput("========== connected ===========", 30000))
        << pair.controller().output().toStdString();
    ASSERT_TRUE(pair.host().waitForOutput("========== connected ===========", 30000))
        << pair.host().output().toStdString();
    const std::vector<json> auths = relayed("auth");
    ASSERT_EQ(auths.size(), 1u);
    EXPECT_EQ(auths.front()["data"]["to"], pair.hostId());
}

// A side whose program dies ends the session on the other side within 15 seconds.
TEST_F(ConnectTab, KillingTheHostEndsTheSessionOnTheController) {
    expectSessionEndsOnTheOtherSideWhenKilled(pair.host(), pair.controller());
}

TEST_F(ConnectTab, KillingTheControllerEndsTheSessionOnTheHost) {
    expectSessionEndsOnTheOtherSideWhenKilled(pair.controller(), pair.host());
}

TEST_F(ConnectTab, WrongPasswordIsRefused) {
    connectWith(pair.hostId(), pair.hostPassword() == "100" ? "101" : "100");
    ASSERT_TRUE(eventually([&] { return relayed("authFail").size() == 1; }));
    EXPECT_EQ(relayed("authFail").front()["data"]["desc"], "密码错误");
    EXPECT_FALSE(pair.host().output().contains("session created"));
}

}  // namespace
