// Hang-up: it leaves the remote-control page, and only that page, and without a session it tells
// no peer yet still puts the view state back.
#include <gtest/gtest.h>

#include <vector>

#include "app/core/routing/Router.h"
#include "plugins/media/media_channel.h"
#include "tests/session/controller/session_fixture.h"

namespace {

using app::Json;
using app::SessionController;
using CallRole = SessionController::CallRole;
using tmtest::waitUntil;

// Drives a real SessionController through hangup() and looks at what is left behind. One group of
// tests attaches a router and compares the page stack before and after. The other stops a connect
// halfway, by holding back the media plug-in's replies, and checks the call state and the frames
// the test server received. The base fixture supplies the controller's surroundings, so its SetUp
// has to succeed before a session is made.
class HangupTest : public tmtest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the set-up would go on with a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        session = makeController(*appController);
    }

    void TearDown() override {
        // The handler set by a test refers to a local of the test body, which is gone by now, so
        // it is removed before the base fixture shuts down.
        messenger.setMethodHandler(app::media::kChannel, {});
        SessionFixture::TearDown();
    }

    std::unique_ptr<SessionController> session;
};

// Page stacks are listed from the bottom up; the last entry is the page on view.
struct NavigationCase {
    const char* name;
    QStringList before;
    QStringList after;
};

class HangupNavigationTest : public HangupTest, public testing::WithParamInterface<NavigationCase> {
protected:
    void SetUp() override {
        HangupTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        navigation = std::make_unique<app::Router>(
            registry, std::vector<app::RouteDefinition>{{"/home", {}, {}, {}, {}, {}},
                                                        {"/control-panel", {}, {}, {}, {}, {}},
                                                        {"/settings", {}, {}, {}, {}, {}}});
    }

    std::unique_ptr<app::Router> navigation;
};

TEST_P(HangupNavigationTest, LeavesOnlyTheRemoteControlPage) {
    const QStringList& before = GetParam().before;
    // The first page replaces the whole stack and the others are pushed on top, which builds the
    // stack in the order of the list.
    ASSERT_TRUE(navigation->offAllNamed(before.front()));
    for (qsizetype i = 1; i < before.size(); ++i) {
        ASSERT_TRUE(navigation->toNamed(before[i]));
    }
    ASSERT_EQ(navigation->stack(), before);
    session->attachRouter(navigation.get());

    tmtest::await(session->hangup());

    EXPECT_EQ(navigation->stack(), GetParam().after);
}

// The case name becomes part of the test name, where googletest accepts just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Stacks, HangupNavigationTest,
    testing::Values(NavigationCase{"ControlPanelOnTop", {"/home", "/control-panel"}, {"/home"}},
                    NavigationCase{"HomeOnly", {"/home"}, {"/home"}},
                    NavigationCase{
                        "OtherRouteOnTop", {"/home", "/settings"}, {"/home", "/settings"}},
                    NavigationCase{"ControlPanelUnderAnother",
                                   {"/home", "/control-panel", "/settings"},
                                   {"/home", "/control-panel", "/settings"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HangupTest, WithoutASessionSendsNoByeButResetsTheCall) {
    constexpr const char* kSelfId = "111222333";
    appController->setThisDevice(device(kSelfId));
    session->startSignallingFor(device(kSelfId));
    // Both ends must be ready: the client's own state can be open before the server has bound the
    // id to the connection.
    ASSERT_TRUE(waitUntil([&] {
        return session->signalling()->state() ==
                   app::SignallingClient::SignalingState::ConnectionOpen &&
               server->signalling().connectionsJson()["bound"].contains(kSelfId);
    }));
    // The media plug-in holds the new peer connection back: the connect has begun (the call
    // role is taken) but no session exists yet.
    std::vector<telmora::Reply> heldReplies;
    messenger.setMethodHandler(app::media::kChannel, [&heldReplies](const telmora::MethodCall&,
                                                                    const telmora::Reply& reply) {
        heldReplies.push_back(reply);
    });
    // The task is kept in a variable because the connect is still suspended at this point and is
    // finished at the end of the test.
    QCoro::Task<> connecting =
        session->connectToDevice(QStringLiteral("444555666"), QStringLiteral("pw-typed"));
    ASSERT_TRUE(waitUntil([&] { return !heldReplies.empty(); }));
    ASSERT_EQ(session->callRole(), CallRole::Calling);
    ASSERT_FALSE(session->currentSession());
    // Drops the frames of the sign-in and the connect, so that what is counted below was sent
    // after this point.
    server->signalling().clearReceivedMessages();

    tmtest::await(session->hangup());

    EXPECT_EQ(session->callRole(), CallRole::None);
    EXPECT_EQ(session->progress(), 0.0);
    EXPECT_FALSE(session->setupTimerRunning());
    // A frame sent after the hang-up has reached the server, so a "bye" of the hang-up would
    // have too (the server records unknown types as well).
    ASSERT_TRUE(tmtest::await(
        session->signalling()->sendSignedSignal(QStringLiteral("afterHangup"), Json::object())));
    ASSERT_TRUE(waitUntil([&] { return framesOfType("afterHangup").size() == 1; }));
    EXPECT_TRUE(framesOfType("bye").empty());

    // Answering the held calls lets the suspended connect run to its end while the locals it
    // depends on still exist. Its late failure must not bring the call role back.
    for (const telmora::Reply& reply : heldReplies) {
        reply.error(QStringLiteral("refused"));
    }
    ASSERT_TRUE(waitUntil([&] { return connecting.isReady(); }));
    EXPECT_EQ(session->callRole(), CallRole::None);
}

}  // namespace
