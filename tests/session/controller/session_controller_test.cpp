/*
 * Checks that starting the signalling for a device record gives the controller that record's ID
 * and password and registers the ID at the in-process server. The fixture supplies the server, the
 * clock and the device state.
 */
#include <gtest/gtest.h>

#include "app/core/state/AppController.h"
#include "app/session/controller/SessionController.h"
#include "tests/session/controller/session_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::SessionController;
using State = app::SignallingClient::SignalingState;
using tmtest::waitUntil;

constexpr const char* kDeviceId = "318204557";

class SessionControllerTest : public tmtest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        controller = makeController(*appController);
    }

    // Destroyed before the base fixture's members, which the controller refers to.
    std::unique_ptr<SessionController> controller;
};

// The registration hook hands over this device's record: the session takes its ID and password
// and its signalling client goes online with that ID.
TEST_F(SessionControllerTest, StartSignallingForTakesTheRecordAndConnectsAsThatDevice) {
    appController->setThisDevice(device(kDeviceId));
    controller->startSignallingFor(appController->thisDevice());
    EXPECT_TRUE(controller->signalling()->watchdogRunning());
    // The client's open state alone is not enough: the server must also have received the one
    // "new" frame and bound the ID, or the checks below could run too early.
    ASSERT_TRUE(waitUntil([&] {
        return controller->signalling()->state() == State::ConnectionOpen &&
               framesOfType("new").size() == 1 &&
               server->signalling().connectionsJson()["bound"].contains(kDeviceId);
    }));
    EXPECT_EQ(controller->selfId(), kDeviceId);
    // The default password that the fixture's `device()` puts into the record.
    EXPECT_EQ(controller->connPwd(), "pw-1234");
    EXPECT_EQ(controller->signalling()->deviceId(), kDeviceId);
    EXPECT_EQ(framesOfType("new").front()["from"], kDeviceId);
}

}  // namespace
