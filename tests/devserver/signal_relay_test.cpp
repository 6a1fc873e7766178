// The signalling rules without sockets: binding, relaying by "to" and by session, refusals,
// "leave" on close, replaced connections and keepalive.
#include <gtest/gtest.h>

#include "devserver/SignalRelay.h"

namespace devserver::test {
namespace {

using Outcome = SignalRelay::Outcome;
// Drives SignalRelay with text frames and reads the Outcome each call returns: which texts go to
// which connections, which connections are to be closed, and whether the frame was refused. No
// socket or clock takes part, as connections are plain numbers and the time is passed in as this
// value. The fixture binds three devices first, because a connection must send "new" before it may
// send anything else. The relay remembers devices and sessions between calls, so the order of the
// frames within a test matters.
constexpr qint64 kNow = 1'700'000'000'000;

// Builds the envelope that signalling messages share. "ts" and "sign" hold filler text, and the
// relay accepts frames with it.
QByteArray frame(const char* type, const Json& data) {
    return dumpJson(Json{{"type", type}, {"data", data}, {"ts", "1"}, {"sign", "s"}});
}

Json parsed(const QByteArray& text) {
    return parseJson(text);
}

class SignalRules : public ::testing::Test {
protected:
    // Connections 1, 2, 3 speak for devices 111, 222, 333.
    void SetUp() override {
        bind(1, "111");
        bind(2, "222");
        bind(3, "333");
    }

    // Sends the same value as name and id, as the "new" message may carry either. The outcome is
    // returned so that a test can look at the answer or at the connections to be closed.
    Outcome bind(SignalRelay::ConnectionId connection, const char* id) {
        return relay.receive(
            connection, frame("new", Json{{"name", id}, {"id", id}, {"user_agent", "test"}}), kNow);
    }

    // Checks that the outcome is exactly one "error" to the sender, and returns its data.
    static Json refusalTo(SignalRelay::ConnectionId sender, const Outcome& outcome) {
        // These are EXPECTs because the function returns a value. The size is tested again below
        // so that index 0 is not read from an empty list; the null returned then is no object,
        // which a caller can detect.
        EXPECT_TRUE(outcome.refused());
        EXPECT_EQ(outcome.deliveries.size(), 1);
        EXPECT_TRUE(outcome.closes.isEmpty());
        if (outcome.deliveries.size() != 1) {
            return nullptr;
        }
        EXPECT_EQ(outcome.deliveries[0].to, sender);
        const Json message = parsed(outcome.deliveries[0].text);
        // value() with a default gives an empty string when "type" is missing, so the check fails
        // instead of throwing.
        EXPECT_EQ(message.value("type", std::string()), "error");
        return message.value("data", Json());
    }

    SignalRelay relay;
};

TEST_F(SignalRules, NewBindsTheConnectionAndAnswersPeersWithTheOtherDevices) {
    const Outcome outcome = bind(4, "444");
    EXPECT_FALSE(outcome.refused());
    EXPECT_EQ(relay.deviceOf(4), "444");
    EXPECT_EQ(relay.connectionOf("444"), 4u);
    ASSERT_EQ(outcome.deliveries.size(), 1);
    EXPECT_EQ(outcome.deliveries[0].to, 4u);
    const Json peers = parsed(outcome.deliveries[0].text);
    EXPECT_EQ(peers["type"], "peers");
    EXPECT_EQ(peers["data"]["id"], "444");
    // The new device itself is left out of the list; the three bound by the set-up are in it.
    EXPECT_EQ(peers["data"]["peers"], Json::array({"111", "222", "333"}));

    // "name" stands in when "id" is missing; a whole number is read as its text.
    relay.receive(5, frame("new", Json{{"name", "555"}}), kNow);
    EXPECT_EQ(relay.deviceOf(5), "555");
    relay.receive(6, frame("new", Json{{"id", 666}}), kNow);
    EXPECT_EQ(relay.deviceOf(6), "666");
}

TEST_F(SignalRules, SetUpMessagesGoUnchangedToTheDeviceNamedInTo) {
    const Json description = {{"sdp", "v=0\r\n"}, {"type", "offer"}};
    // One example of each message that sets up a call, sent by 111 to 222. The data differs
    // widely, but the relay needs just "to", "from" and the session.
    const QList<QPair<const char*, Json>> messages = {
        {"auth",
         {{"to", "222"}, {"from", "111"}, {"cryptConnPwd", "$2a$10$x"}, {"session_id", "222-111"}}},
        {"authFail", {{"to", "222"}, {"from", "111"}, {"desc", "密码错误"}}},
        {"offer",
         {{"to", "222"},
          {"from", "111"},
          {"description", description},
          {"session_id", "222-111"},
          {"media", "video"}}},
        {"answer",
         {{"to", "222"}, {"from", "111"}, {"description", description}, {"session_id", "222-111"}}},
        {"candidate",
         {{"to", "222"},
          {"from", "111"},
          {"candidate", {{"sdpMLineIndex", 0}, {"sdpMid", "0"}, {"candidate", "c"}}},
          {"session_id", "222-111"}}},
    };
    for (const auto& [type, data] : messages) {
        SCOPED_TRACE(type);
        const QByteArray text = frame(type, data);
        const Outcome outcome = relay.receive(1, text, kNow);
        EXPECT_FALSE(outcome.refused()) << outcome.refusal.toStdString();
        EXPECT_EQ(outcome.target, "222");
        ASSERT_EQ(outcome.deliveries.size(), 1);
        EXPECT_EQ(outcome.deliveries[0].to, 2u);
        // Compares the bytes with those that were sent. Parsing and writing the frame again could
        // reorder its fields, so the original text has to be passed on.
        EXPECT_EQ(outcome.deliveries[0].text, text);
    }
}

TEST_F(SignalRules, DataSentAsJsonTextIsReadAndTheFrameRelayedAsIs) {
    // Here "data" is a JSON string that itself contains an object, hence the escaped quotes. The
    // relay must read "to" out of it, yet deliver the frame with the string still in place: device
    // 333 is on connection 3.
    const QByteArray text =
        R"({"type":"offer","data":"{\"to\":\"333\",\"from\":\"222\"}","ts":"1","sign":"s"})";
    const Outcome outcome = relay.receive(2, text, kNow);
    ASSERT_EQ(outcome.deliveries.size(), 1);
    EXPECT_EQ(outcome.deliveries[0].to, 3u);
    EXPECT_EQ(outcome.deliveries[0].text, text);
}

TEST_F(SignalRules, FramesThatBreakARuleAreAnsweredWithErrorAndGoNowhereElse) {
    struct Case {
        const char* name;
        SignalRelay::ConnectionId sender;
        QByteArray text;
        // A piece of text that the error's reason must contain, so the wording around it may
        // change.
        const char* reasonPart;
        const char* target;  // expected "target" in the error, or nullptr
    };
    // Each case breaks one rule while the rest of the frame is as valid as possible. Connection 9
    // never sent "new"; the forged frames name a device other than the sender's 111; and the
    // session "222-333" does not include 111, so device 111 may not end it.
    const QList<Case> cases = {
        {"not JSON", 1, "{\"type\":", "not JSON", nullptr},
        {"JSON array", 1, "[1,2]", "not a JSON object", nullptr},
        {"no type", 1, R"({"data":{"to":"222","from":"111"}})", "type", nullptr},
        {"no data", 1, R"({"type":"offer"})", "data", nullptr},
        {"data a number", 1, R"({"type":"offer","data":5})", "data", nullptr},
        {"data text that is no object", 1, R"({"type":"offer","data":"[1]"})", "data", nullptr},
        {"unknown type", 1, frame("hello", {{"to", "222"}, {"from", "111"}}), "unknown", nullptr},
        {"server-only type", 1, frame("leave", {{"to", "222"}, {"from", "111"}}), "unknown",
         nullptr},
        {"sender not bound", 9, frame("offer", {{"to", "222"}, {"from", "999"}}), "new", nullptr},
        {"forged from", 1, frame("offer", {{"to", "222"}, {"from", "222"}}), "from", nullptr},
        {"missing from", 1, frame("candidate", {{"to", "222"}}), "from", nullptr},
        {"missing to", 1, frame("answer", {{"from", "111"}}), "to", nullptr},
        {"target not connected", 1, frame("auth", {{"to", "999"}, {"from", "111"}}),
         "not connected", "999"},
        {"new without id", 1, frame("new", {{"user_agent", "test"}}), "id", nullptr},
        {"bye without session", 1, frame("bye", {{"from", "111"}}), "session_id", nullptr},
        {"bye of a foreign session", 1, frame("bye", {{"session_id", "222-333"}, {"from", "111"}}),
         "session", nullptr},
        {"forged bye", 1, frame("bye", {{"session_id", "222-333"}, {"from", "333"}}), "from",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json data = refusalTo(c.sender, relay.receive(c.sender, c.text, kNow));
        // Stops the test when refusalTo gave null, since reading fields from that would throw.
        ASSERT_TRUE(data.is_object());
        const std::string reason = data.value("reason", std::string());
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        if (c.target != nullptr) {
            EXPECT_EQ(data["target"], c.target);
        }
    }
    // Nothing was bound or rebound by the refused frames.
    EXPECT_EQ(relay.bindings().keys(), (QStringList{"111", "222", "333"}));
}

TEST_F(SignalRules, ByeGoesToTheOtherDeviceOfTheSessionAndEndsIt) {
    // A remembered session whose ID does not name its devices.
    relay.receive(1, frame("auth", {{"to", "333"}, {"from", "111"}, {"session_id", "s1"}}), kNow);
    const QByteArray bye = frame("bye", {{"session_id", "s1"}, {"from", "333"}});
    Outcome outcome = relay.receive(3, bye, kNow);
    ASSERT_EQ(outcome.deliveries.size(), 1);
    // Device 333 sends the bye, so it goes to the other side of the session, 111 on connection 1.
    EXPECT_EQ(outcome.deliveries[0].to, 1u);
    EXPECT_EQ(outcome.deliveries[0].text, bye);
    // The session is over: the same bye finds nobody now.
    refusalTo(3, relay.receive(3, bye, kNow));

    // A session never seen is read as "<host>-<controlling side>".
    const QByteArray byeByName = frame("bye", {{"session_id", "222-111"}, {"from", "222"}});
    outcome = relay.receive(2, byeByName, kNow);
    ASSERT_EQ(outcome.deliveries.size(), 1);
    EXPECT_EQ(outcome.deliveries[0].to, 1u);
}

TEST_F(SignalRules, AClosedConnectionSendsLeaveOnceToEachDeviceSharingASession) {
    // Device 111 ends up in three sessions: two with 222, where one also saw an offer in the other
    // direction, and one that 333 started. That tests that a device is told once however many
    // sessions it shares, and that it is told whichever side began.
    relay.receive(1, frame("auth", {{"to", "222"}, {"from", "111"}, {"session_id", "222-111"}}),
                  kNow);
    relay.receive(2, frame("offer", {{"to", "111"}, {"from", "222"}, {"session_id", "222-111"}}),
                  kNow);
    relay.receive(1, frame("auth", {{"to", "222"}, {"from", "111"}, {"session_id", "again"}}),
                  kNow);
    relay.receive(3, frame("auth", {{"to", "111"}, {"from", "333"}, {"session_id", "111-333"}}),
                  kNow);

    const Outcome outcome = relay.closed(1, kNow);
    EXPECT_EQ(outcome.target, "111");
    EXPECT_EQ(relay.connectionOf("111"), std::nullopt);
    QList<SignalRelay::ConnectionId> told;
    for (const SignalRelay::Delivery& delivery : outcome.deliveries) {
        const Json message = parsed(delivery.text);
        EXPECT_EQ(message["type"], "leave");
        EXPECT_EQ(message["data"], "111");
        // Collected in a list and not in a set, so a second "leave" to the same connection would
        // make the comparison below fail.
        told << delivery.to;
    }
    // The order of the deliveries is not part of the rule, so it is evened out before comparing.
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (QList<SignalRelay::ConnectionId>{2, 3}));

    // The sessions are forgotten; a connection that never bound leaves silently.
    bind(1, "111");
    // Device 111 is bound again but has set up nothing since, so nobody is told; a session left
    // over from before would send another "leave" here.
    EXPECT_TRUE(relay.closed(1, kNow).deliveries.isEmpty());
    EXPECT_TRUE(relay.closed(42, kNow).deliveries.isEmpty());
}

TEST_F(SignalRules, ANewerConnectionOfADeviceReplacesTheOlderOneWithoutALeave) {
    // With this session in place, treating the replacement as an end would send a "leave" to 222,
    // so the silence checked below means something.
    relay.receive(1, frame("auth", {{"to", "222"}, {"from", "111"}, {"session_id", "222-111"}}),
                  kNow);
    const Outcome outcome = bind(7, "111");
    // The relay does not close connections itself; it names the old one in the outcome for its
    // caller to close.
    EXPECT_EQ(outcome.closes, (QList<SignalRelay::ConnectionId>{1}));
    EXPECT_EQ(relay.connectionOf("111"), 7u);
    EXPECT_EQ(relay.deviceOf(1), QString());
    // The old connection's end is not the device's end.
    EXPECT_TRUE(relay.closed(1, kNow).deliveries.isEmpty());
    // The late close of connection 1 must not remove the device, which now belongs to connection
    // 7.
    EXPECT_EQ(relay.connectionOf("111"), 7u);

    // A connection that binds another ID gives up its old one.
    bind(7, "777");
    // A connection speaks for one device at a time. If 111 stayed bound, frames for it would reach
    // a connection that now speaks for 777.
    EXPECT_EQ(relay.connectionOf("111"), std::nullopt);
    EXPECT_EQ(relay.connectionOf("777"), 7u);
}

TEST_F(SignalRules, KeepaliveGoesToEveryBoundConnectionOnly) {
    // This frame is refused, so connection 8 has been heard from without being bound, and no
    // keepalive may go to it.
    relay.receive(8, frame("hello", Json::object()), kNow);  // open but never bound
    const Outcome outcome = relay.keepalive(kNow);
    QList<SignalRelay::ConnectionId> to;
    for (const SignalRelay::Delivery& delivery : outcome.deliveries) {
        EXPECT_EQ(parsed(delivery.text)["type"], "keepalive");
        // The timestamp is sent as text, "1700000000000", and comes from the time passed in.
        EXPECT_EQ(parsed(delivery.text)["ts"], std::to_string(kNow));
        to << delivery.to;
    }
    std::sort(to.begin(), to.end());
    EXPECT_EQ(to, (QList<SignalRelay::ConnectionId>{1, 2, 3}));
}

}  // namespace
}  // namespace devserver::test
