// Hostile input against the server: generated frames against the signalling rules, and the
// reported 60 KB frame of 30 000 "[" on "/ws" and in a REST body. Every such frame is refused
// with a reason, and the server goes on serving.
#include <gtest/gtest.h>

#include "devserver/SignalRelay.h"
#include "tests/devserver/DevServerTestClient.h"
#include "tests/devserver/SignalTestClient.h"
#include "tests/support/hostile_cases.h"
#include "tests/support/qt_wait.h"

namespace devserver::test {
namespace {

using tmtest::HostileJson;
using namespace tmtest::hostile;
using Outcome = SignalRelay::Outcome;
// A fixed time passed to each receive() call, so that results do not depend on the clock.
constexpr qint64 kNow = 1'700'000'000'000;

// The brackets are balanced, 30 000 opening and 30 000 closing, so the text is well-formed JSON
// and only its depth gives a reason to refuse it.
std::string reportedDeepText() {
    return std::string(30000, '[') + std::string(30000, ']');
}

// Frames only the server reads this way: data sent as JSON text, and device IDs of every type.
std::vector<HostileText> unreadableRelayFrames(HostileJson& gen) {
    const char* hole = HostileJson::kHole;
    std::vector<HostileText> frames = unreadableSignalFrames(gen);
    // dump() writes the deep text as a quoted string, so the frame itself is shallow and parses.
    // The depth only appears when the server parses the text inside data.
    frames.push_back(
        {"deep data text", Json{{"type", "offer"}, {"data", gen.deepText()}, {"ts", "1"}}.dump()});
    frames.push_back(
        {"broken data text",
         Json{{"type", "offer"},
              {"data", gen.brokenText(R"({"to":"222","from":"111"})", textBreakage(gen))}}
             .dump()});
    frames.push_back(
        {"data of another type", HostileJson::frame(Json{{"type", "offer"}, {"data", hole}},
                                                    gen.wrongValueText(Kind::object))});
    // Only one of the two IDs is spoiled per call; the other and the session ID stay good, so the
    // spoiled one is the only cause of the refusal.
    const char* key = gen.pick(std::vector<const char*>{"to", "from"});
    Json data{{"to", "222"}, {"from", "111"}, {"session_id", "222-111"}};
    data[key] = hole;
    // A whole number is read as an ID, but none of the generated ones is this device or a
    // connected one: either way the frame goes nowhere.
    frames.push_back({std::string("\"") + key + "\" of another type",
                      HostileJson::frame(Json{{"type", "auth"}, {"data", data}},
                                         gen.wrongValueText(Kind::string))});
    return frames;
}

// Drives the relay directly, without sockets. Connection 1 is registered as "111" and connection 2
// as "222", so a frame that is wrongly forwarded would have somewhere to go.
class HostileRelay : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [connection, id] : {std::pair{1u, "111"}, std::pair{2u, "222"}}) {
            relay.receive(connection,
                          dumpJson(Json{{"type", "new"}, {"data", {{"id", id}}}, {"ts", "1"}}),
                          kNow);
        }
    }
    SignalRelay relay;
};

TEST_F(HostileRelay, EveryGeneratedHostileFrameIsRefusedToItsSenderWithAReason) {
    // The seed is a constant, so a failure comes back on the next run, and the trace below names
    // the frame and round.
    HostileJson gen(kSeed);
    for (int round = 0; round < kRounds; ++round) {
        for (const HostileText& frame : unreadableRelayFrames(gen)) {
            SCOPED_TRACE(frame.describe(round));
            const Outcome outcome = relay.receive(1, bytesOf(frame.text), kNow);
            EXPECT_TRUE(outcome.refused());
            EXPECT_FALSE(outcome.refusal.isEmpty());
            // Exactly one delivery, back to connection 1: the sender learns of the refusal and
            // connection 2 receives nothing. The size is asserted because the next line reads the
            // first element.
            ASSERT_EQ(outcome.deliveries.size(), 1);
            EXPECT_EQ(outcome.deliveries[0].to, 1u);
        }
    }
    // After all rounds both registrations are still in place and no frame has added another.
    EXPECT_EQ(relay.bindings().keys(), (QStringList{"111", "222"}));
}

TEST_F(HostileRelay, AnIdBeyondTheSignedRangeIsNotReadAsANegativeOne) {
    // The ID sent below is 2^64 - 1, which becomes -1 when forced into a signed 64-bit integer.
    // Connection 3 takes the ID "-1" so that such a misreading would find a receiver and show up
    // as a delivery to 3.
    relay.receive(3, dumpJson(Json{{"type", "new"}, {"data", {{"id", "-1"}}}, {"ts", "1"}}), kNow);
    const QByteArray text =
        R"({"type":"auth","data":{"to":18446744073709551615,"from":"111"},"ts":"1"})";
    const Outcome outcome = relay.receive(1, text, kNow);
    EXPECT_EQ(outcome.target, "18446744073709551615");
    EXPECT_TRUE(outcome.refused());  // nobody has that ID
    ASSERT_EQ(outcome.deliveries.size(), 1);
    EXPECT_EQ(outcome.deliveries[0].to, 1u);
}

class HostileServer : public DevServerTest {
protected:
    void adjustOptions(DevServerOptions& options) override {
        // The tests expect the next frame on a socket to be the error or the relayed text, so a
        // keepalive frame in between would break them.
        options.keepaliveInterval = std::chrono::milliseconds(0);
    }
};

TEST_F(HostileServer, TheDeepFrameOnTheSignallingSocketIsRefusedAndTheServerRelaysOn) {
    SignalTestClient host(trustingTestCa());
    SignalTestClient caller(trustingTestCa());
    ASSERT_TRUE(host.openAs(server->signalUrl(), QStringLiteral("222")));
    ASSERT_TRUE(caller.openAs(server->signalUrl(), QStringLiteral("111")));
    const std::string deep = reportedDeepText();
    // The deep text is tried as the whole frame, as a nested value inside data, and as a quoted
    // string that is only parsed in a second step.
    for (const std::string& frame :
         {deep, R"({"type":"auth","data":{"to":"222","from":"111","cryptConnPwd":)" + deep + "}}",
          Json{{"type", "auth"}, {"data", deep}}.dump()}) {
        SCOPED_TRACE(frame.substr(0, 60));
        // Remembers where the log stands, so that the wait below cannot be satisfied by the
        // refusal of an earlier frame.
        const qsizetype linesBefore = logLines.size();
        caller.sendRaw(QString::fromStdString(frame));
        const Json error = caller.next();
        EXPECT_EQ(error["type"], "error");
        EXPECT_NE(error["data"]["reason"].get<std::string>().find("nested deeper than 32 levels"),
                  std::string::npos);
        EXPECT_TRUE(tmtest::waitUntil([&] {
            return logLines.mid(linesBefore).join('\n').contains(QStringLiteral("refused"));
        }));
    }
    // A good frame on the same two sockets must still get through, and the host must receive
    // exactly the text that was sent.
    const QString auth = caller.send(
        QStringLiteral("auth"), Json{{"to", "222"}, {"from", "111"}, {"session_id", "222-111"}});
    EXPECT_EQ(host.nextText(), auth);
    EXPECT_TRUE(host.isOpen());
    EXPECT_TRUE(caller.isOpen());
}

TEST_F(HostileServer, TheDeepRestBodyIsRefusedWithoutEchoAndTheServerAnswersOn) {
    const QByteArray deep = QByteArray::fromStdString(reportedDeepText());
    // Carries a password in front of the deep part, so that the checks on the log below can tell
    // whether any of the body was copied into it.
    const QByteArray deepLogin =
        R"({"username":"13800000000","password":"hunter-77","captcha":)" + deep + "}";
    for (const QByteArray& body : {deep, deepLogin}) {
        const Answer answer =
            send("POST", appPath(QStringLiteral("/base/login")), body, "application/json");
        EXPECT_EQ(answer.status, 200);
        EXPECT_NE(answer.code(), 0);
        EXPECT_TRUE(answer.msg().contains(QStringLiteral("nested deeper than 32 levels")))
            << answer.msg().toStdString();
    }
    // The request log names the body's size and fault, not its content.
    const QString log = logLines.join('\n');
    EXPECT_TRUE(log.contains(
        QStringLiteral("(%1 bytes, nested deeper than 32 levels)").arg(deepLogin.size())))
        << log.right(500).toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("hunter-77")));

    const Answer captcha = api("POST", QStringLiteral("/base/captcha"), Json::object());
    EXPECT_EQ(captcha.code(), 0);
}

}  // namespace
}  // namespace devserver::test
