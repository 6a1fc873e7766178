// Hostile input against running devices: two installations over the real signalling server and
// the media plug-in's stand-in. A deeply nested frame on the control channel, or inside an
// "auth" before the sender is authenticated, is refused with a log line and the devices go on
// working; generated hostile frames each leave a log line that says they were dropped.
#include <gtest/gtest.h>

#include "app/core/logging/AppLog.h"
#include "tests/devserver/DevServerTestClient.h"
#include "tests/devserver/SignalTestClient.h"
#include "tests/session/commands/control_session_fixture.h"
#include "tests/support/hostile_cases.h"
#include "tests/support/log_capture.h"

namespace {

using app::Json;
using app::SessionController;
using tmtest::HostileJson;
using tmtest::LogCapture;
using tmtest::waitUntil;
using namespace tmtest::two_devices;
using namespace tmtest::hostile;

// The frame of the report: 30 000 levels of "[", 60 KB.
std::string reportedDeepText() {
    return std::string(30000, '[') + std::string(30000, ']');
}

std::size_t droppedLines(const LogCapture& log) {
    return log.count(spdlog::level::debug, "dropped");
}

class HostileControlChannel : public tmtest::ControlSessionFixture {
protected:
    // The host still carries out what its peer asks: a screen request gets a second offer.
    void expectHostStillServes() {
        const int offers = offersFromHost();
        toHost(command("screen", "startScreen", "_requestScreen"));
        EXPECT_TRUE(waitUntil([&] { return offersFromHost() == offers + 1; }));
    }
};

TEST_F(HostileControlChannel, ADeepFrameIsDroppedWithALogLineAndTheHostKeepsServing) {
    const std::string deep = reportedDeepText();
    const std::vector<std::string> frames = {
        deep,
        R"({"type":"base","cmd":"mouseInput","data":)" + deep + R"(,"version":"2"})",
        R"({"type":"device","cmd":"remoteDeviceInfo","data":)" + deep + R"(,"version":"2"})",
        // The older form: the deep text inside the data text.
        Json{{"type", "inputControl"}, {"data", deep}}.dump(),
    };
    const app::DeviceRecord peerBefore = host->peerDeviceInfo();
    for (const std::string& frame : frames) {
        SCOPED_TRACE(frame.substr(0, 60));
        LogCapture log(app::AppLog::logger());
        deliver(*host, frame);
        EXPECT_EQ(log.count(spdlog::level::warn, "nested deeper than 32 levels"), 1u);
        EXPECT_TRUE(hostInput->mouse.empty());
    }
    // The device record as the older form's JSON text, on the channel the peer created.
    LogCapture log(app::AppLog::logger());
    host->commands().handlePeerChannelMessage(
        QString::fromStdString(Json{{"type", "remoteDeviceInfo"}, {"data", deep}}.dump()));
    EXPECT_EQ(log.count(spdlog::level::warn, "remoteDeviceInfo dropped"), 1u);
    EXPECT_TRUE(host->peerDeviceInfo() == peerBefore);

    expectHostStillServes();
}

TEST_F(HostileControlChannel, EveryGeneratedFrameThatIsRefusedLeavesALogLine) {
    HostileJson gen(kSeed);
    const app::DeviceRecord peerBefore = host->peerDeviceInfo();
    for (int round = 0; round < kRounds / 4; ++round) {
        for (const HostileText& frame : unreadableControlFrames(gen)) {
            SCOPED_TRACE(frame.describe(round));
            LogCapture log(app::AppLog::logger());
            host->commands().handleControlMessage(textOf(frame.text));
            EXPECT_EQ(log.count(spdlog::level::warn, "control message dropped"), 1u);
        }
        for (const HostileText& frame : olderFramesWithUnreadableDataText(gen)) {
            SCOPED_TRACE(frame.describe(round));
            LogCapture log(app::AppLog::logger());
            host->commands().handleControlMessage(textOf(frame.text));
            EXPECT_EQ(log.count(spdlog::level::warn, "data text dropped"), 1u);
        }
        for (const auto& [key, kind] : kDeviceRecordFields) {
            const std::string frame = remoteDeviceInfoWithField(key, gen.wrongValueText(kind));
            SCOPED_TRACE(describeText(frame, round));
            LogCapture log(app::AppLog::logger());
            host->commands().handlePeerChannelMessage(textOf(frame));
            EXPECT_EQ(log.count(spdlog::level::warn, "dropped"), 1u);
        }
        for (const HostileText& frame : unreadableSignalFrames(gen)) {
            SCOPED_TRACE(frame.describe(round));
            LogCapture log(app::AppLog::logger());
            host->signalling()->onMessage(bytesOf(frame.text));
            EXPECT_EQ(log.count(spdlog::level::warn, "signalling: unreadable message dropped"), 1u);
        }
    }
    EXPECT_TRUE(hostInput->mouse.empty());
    EXPECT_TRUE(host->peerDeviceInfo() == peerBefore);
    expectHostStillServes();
}

TEST_F(HostileControlChannel, SetUpMessagesWithAFieldOfTheWrongTypeAreDroppedWithALogLine) {
    HostileJson gen(kSeed + 1);
    const Json description{{"sdp", "v=0"}, {"type", "offer"}};
    const Json candidate{{"candidate", "candidate:1"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}};
    const Json session{
        {"to", kHostId}, {"from", kCallerId}, {"session_id", kSessionId.toStdString()}};
    // Per type, the keys whose wrong type must make the message one that is not acted on.
    const std::vector<std::pair<const char*, std::vector<std::string>>> types = {
        {"auth", {"to", "from"}},
        {"authFail", {"from"}},
        {"offer",
         {"to", "from", "session_id", "description", "description.sdp", "description.type"}},
        {"answer", {"to", "from", "session_id", "description", "description.sdp"}},
        {"candidate",
         {"to", "from", "session_id", "candidate", "candidate.candidate", "candidate.sdpMid",
          "candidate.sdpMLineIndex"}},
        {"bye", {"to", "from", "session_id"}},
    };
    const std::size_t remoteSets = media.callCount(app::media::method::setRemoteDescription);
    const std::size_t candidateAdds = media.callCount(app::media::method::addCandidate);
    for (int round = 0; round < kRounds / 4; ++round) {
        for (const auto& [type, keys] : types) {
            Json data = session;
            data["description"] = description;
            data["candidate"] = candidate;
            const std::string& key = gen.pick(keys);
            const std::size_t dot = key.find('.');
            Json& holder = dot == std::string::npos ? data : data[key.substr(0, dot)];
            const std::string field = dot == std::string::npos ? key : key.substr(dot + 1);
            holder[field] = HostileJson::kHole;
            const Json::value_t kind = field == "sdpMLineIndex" ? Json::value_t::number_integer
                                       : field == "description" || field == "candidate"
                                           ? Json::value_t::object
                                           : Json::value_t::string;
            const std::string frame =
                HostileJson::frame(Json{{"type", type}, {"data", data}}, gen.wrongValueText(kind));
            SCOPED_TRACE(std::string(type) + "." + key + ": " + describeText(frame, round));
            LogCapture log(app::AppLog::logger());
            host->signalling()->onMessage(bytesOf(frame));
            settle();
            EXPECT_GE(droppedLines(log), 1u);
        }
        // Data that is not an object at all.
        for (const auto& [type, keys] : types) {
            LogCapture log(app::AppLog::logger());
            host->signalling()->onMessage(bytesOf(HostileJson::frame(
                Json{{"type", type}, {"data", HostileJson::kHole}},
                gen.pick(std::vector<std::string>{"[]", "\"x\"", "1", "true", R"([{"to":1}])"}))));
            EXPECT_EQ(log.count(spdlog::level::warn, "without a data object dropped"), 1u) << type;
        }
    }
    // Nothing was acted on, and the session stands.
    EXPECT_EQ(std::size_t(media.callCount(app::media::method::setRemoteDescription)), remoteSets);
    EXPECT_EQ(std::size_t(media.callCount(app::media::method::addCandidate)), candidateAdds);
    EXPECT_EQ(host->currentSession()->sessionId, kSessionId);
    expectHostStillServes();
}

class HostileSignalling : public tmtest::TwoDeviceFixture {
protected:
    static std::string deepAuth(const std::string& from, const std::string& deep) {
        return R"({"type":"auth","data":{"to":")" + std::string(kHostId) + R"(","from":")" + from +
               R"(","cryptConnPwd":)" + deep + R"(,"session_id":")" + kHostId + "-" + from +
               R"("},"ts":"1","sign":"x"})";
    }
};

TEST_F(HostileSignalling, ADeepAuthBeforeAuthenticationIsRefusedAndTheRightAuthStillConnects) {
    tmtest::await(host->hostService().start(app::HostService::Start::Force));
    const std::string deep = reportedDeepText();

    // Through the server, from a device that never authenticated: the server refuses the frame
    // and tells the sender; the host never sees it.
    devserver::test::SignalTestClient stranger(devserver::test::trustingTestCa());
    ASSERT_TRUE(stranger.openAs(server->signalUrl(), QStringLiteral("777888999")));
    stranger.sendRaw(QString::fromStdString(deepAuth("777888999", deep)));
    const std::optional<Json> refusal = stranger.waitForType(QStringLiteral("error"));
    ASSERT_TRUE(refusal);
    EXPECT_NE((*refusal)["data"]["reason"].get<std::string>().find("nested deeper"),
              std::string::npos);

    // A server that relays it anyway: the host drops it with a log line.
    for (const std::string& frame :
         {deepAuth(kCallerId, deep), std::string(R"({"type":"auth","data":)") + deep + "}", deep}) {
        LogCapture log(app::AppLog::logger());
        ASSERT_TRUE(server->signalling().inject(QString::fromLatin1(kHostId),
                                                QString::fromStdString(frame)));
        ASSERT_TRUE(waitUntil(
            [&] { return log.count(spdlog::level::warn, "unreadable message dropped") == 1; }));
    }
    EXPECT_EQ(host->callRole(), SessionController::CallRole::None);
    EXPECT_TRUE(authFailsTo(kCallerId).empty());

    // The right password still makes the session.
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "answer").size() == 1; }));
    EXPECT_EQ(host->callRole(), SessionController::CallRole::Called);
    EXPECT_EQ(host->peerId(), kCallerId);
    EXPECT_TRUE(stranger.isOpen());
}

}  // namespace
