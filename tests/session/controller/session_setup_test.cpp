// Session set-up between two devices over the real signalling server, with the media plug-in's
// stand-in answering both devices' peer connections.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/logging/AppLog.h"
#include "app/session/auth/ConnPwdHash.h"
#include "app/session/controller/SessionNotices.h"
#include "plugins/media/media_channel.h"
#include "tests/session/controller/two_device_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using app::Json;
using app::SessionController;
using CallRole = SessionController::CallRole;
using State = app::SignallingClient::SignalingState;
using tmtest::waitUntil;
namespace notices = app::session_notices;

using namespace tmtest::two_devices;

class SessionSetupTest : public tmtest::TwoDeviceFixture {};

TEST_F(SessionSetupTest, RightPasswordMakesTheHostOfferAndTheCallerAnswer) {
    connectFully();

    // The proof: a fresh bcrypt hash of the typed password, in the agreed key order.
    const std::vector<Json> auths = sentBy(kCallerId, "auth");
    ASSERT_EQ(auths.size(), 1u);
    const Json& auth = auths.front()["data"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : auth.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"to", "from", "cryptConnPwd", "session_id"}));
    EXPECT_EQ(auth["to"], kHostId);
    EXPECT_EQ(auth["session_id"], kSessionId.toStdString());
    const QString proof = QString::fromStdString(auth["cryptConnPwd"].get<std::string>());
    EXPECT_TRUE(proof.startsWith("$2a$10$"));
    EXPECT_TRUE(app::verifyConnPwd(QString::fromLatin1(kHostPwd), proof));

    // Both sides know the session by the host's ID, "-", the caller's ID.
    ASSERT_TRUE(host->currentSession());
    ASSERT_TRUE(caller->currentSession());
    EXPECT_EQ(host->currentSession()->sessionId, kSessionId);
    EXPECT_EQ(caller->currentSession()->sessionId, kSessionId);
    EXPECT_EQ(host->peerId(), kCallerId);
    EXPECT_EQ(host->callRole(), CallRole::Called);
    EXPECT_EQ(caller->callRole(), CallRole::Calling);
    EXPECT_DOUBLE_EQ(host->progress(), 0.1);
    EXPECT_DOUBLE_EQ(caller->progress(), 0.1);
    EXPECT_EQ(host->sessions().count(kSessionId), 1u);

    // Both peer connections are made alike.
    for (const QString& id : {hostPc(), callerPc()}) {
        const tmtest::FakePeer* peer = media.peer(id);
        ASSERT_TRUE(peer);
        EXPECT_EQ(peer->configuration["sdpSemantics"], "unified-plan");
        EXPECT_EQ(unordered(peer->constraints), unordered(SessionController::pcConstraints()));
        EXPECT_EQ(peer->transceivers, (QStringList{"audio:sendrecv", "video:sendrecv"}));
        ASSERT_EQ(peer->channels.size(), 1);
        EXPECT_EQ(peer->channels.begin().value(), "pc1-dc");
        EXPECT_EQ(unordered(peer->channelOptions.begin().value()),
                  unordered(Json{
                      {"ordered", true}, {"protocol", "sctp"}, {"negotiated", false}, {"id", 1}}));
    }

    // The offer leaves with the one profile rewrite; the caller uses it unchanged.
    const std::vector<Json> offers = sentBy(kHostId, "offer");
    ASSERT_EQ(offers.size(), 1u);
    const Json& offer = offers.front()["data"];
    EXPECT_EQ(offer["to"], kCallerId);
    EXPECT_EQ(offer["session_id"], kSessionId.toStdString());
    EXPECT_EQ(offer["media"], "video");
    const std::string offerSdp = offer["description"]["sdp"];
    EXPECT_NE(offerSdp.find("profile-level-id=42e032"), std::string::npos);
    EXPECT_EQ(offerSdp.find("640c1f"), std::string::npos);
    EXPECT_EQ(unordered(media.peer(hostPc())->localDescription), unordered(offer["description"]));
    EXPECT_EQ(unordered(media.peer(hostPc())->offerConstraints),
              unordered(SessionController::receiveOnConstraints()));
    EXPECT_EQ(unordered(media.peer(callerPc())->remoteDescription),
              unordered(offer["description"]));

    const Json answer = sentBy(kCallerId, "answer").front()["data"];
    EXPECT_EQ(answer["to"], kHostId);
    EXPECT_EQ(answer["description"]["type"], "answer");
    EXPECT_EQ(unordered(media.peer(callerPc())->answerConstraints),
              unordered(SessionController::receiveOnConstraints()));
    EXPECT_EQ(unordered(media.peer(hostPc())->remoteDescription), unordered(answer["description"]));

    // The caller binds the host to its account.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/myDevice/createMyDeviceByApp") == 1; }));
    const Json request = *std::find_if(requests().begin(), requests().end(), [](const Json& r) {
        return r["path"] == "/api/myDevice/createMyDeviceByApp";
    });
    const Json body = Json::parse(request["body"].get<std::string>());
    EXPECT_EQ(body["role"], "calling");
    EXPECT_EQ(body["connId"], kCallerId);
    EXPECT_TRUE(app::verifyConnPwd(
        "caller-pw", QString::fromStdString(body["cryptConnPwd"].get<std::string>())));
}

TEST_F(SessionSetupTest, CandidatesTravelAndDriveTheProgress) {
    connectFully();
    media.emitCandidate(hostPc(), "candidate:1 1 udp 1 10.0.0.1 5000 typ host");
    ASSERT_TRUE(waitUntil([&] { return media.peer(callerPc())->candidates.size() == 1; }));
    EXPECT_DOUBLE_EQ(host->progress(), 0.15);
    const Json sent = sentBy(kHostId, "candidate").front()["data"];
    EXPECT_EQ(sent["candidate"],
              (Json{{"sdpMLineIndex", 0},
                    {"sdpMid", "0"},
                    {"candidate", "candidate:1 1 udp 1 10.0.0.1 5000 typ host"}}));
    EXPECT_EQ(sent["session_id"], kSessionId.toStdString());

    // Progress stops at 0.8 however many candidates come; the states take it from there.
    for (int i = 0; i < 20; ++i) {
        media.emitCandidate(callerPc(), QStringLiteral("candidate:%1").arg(i + 2));
    }
    ASSERT_TRUE(waitUntil([&] { return media.peer(hostPc())->candidates.size() == 20; }));
    EXPECT_NEAR(caller->progress(), 0.8, 1e-9);
    media.emitState(callerPc(), "connecting");
    ASSERT_TRUE(waitUntil([&] { return caller->progress() == 0.8; }));
    EXPECT_TRUE(caller->setupTimerRunning());
    media.emitState(callerPc(), "connected");
    ASSERT_TRUE(waitUntil([&] { return caller->progress() == 1.0; }));
    EXPECT_FALSE(caller->setupTimerRunning());
}

TEST_F(SessionSetupTest, CandidatesBeforeTheRemoteDescriptionWaitForIt) {
    tmtest::await(host->hostService().start(app::HostService::Start::Force));
    server->signalling().setSilent(true);  // the host's offer is held back
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "auth").size() == 1; }));
    ASSERT_TRUE(caller->currentSession());
    server->signalling().setSilent(false);
    // A candidate of the host's arrives first: kept, not added to a connection without the offer.
    const Json early{
        {"to", kCallerId},
        {"from", kHostId},
        {"candidate", {{"sdpMLineIndex", 0}, {"sdpMid", "0"}, {"candidate", "c:early"}}},
        {"session_id", kSessionId.toStdString()}};
    inject(kCallerId, "candidate", early);
    ASSERT_TRUE(waitUntil([&] { return caller->currentSession()->candidates.size() == 1; }));
    EXPECT_EQ(media.callCount(app::media::method::addCandidate), 0);

    // The auth is sent again by hand now that the host listens.
    const Json auth = sentBy(kCallerId, "auth").front()["data"];
    inject(kHostId, "auth", auth);
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "answer").size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return media.peer(callerPc())->candidates.size() == 1; }));
    EXPECT_EQ(media.peer(callerPc())->candidates.front()["candidate"], "c:early");
    EXPECT_TRUE(caller->currentSession()->candidates.empty());
}

TEST_F(SessionSetupTest, WrongPasswordIsRefusedAndTheSixthFailureLocksThePeerOut) {
    tmtest::await(host->hostService().start(app::HostService::Start::Force));
    for (int attempt = 1; attempt <= 6; ++attempt) {
        connect(QStringLiteral("wrong-%1").arg(attempt));
        ASSERT_TRUE(waitUntil([&] {
            return authFailsTo(kCallerId).size() == std::size_t(attempt);
        })) << attempt;
        EXPECT_EQ(authFailsTo(kCallerId).back()["data"]["desc"], "密码错误") << attempt;
    }
    ASSERT_TRUE(waitUntil([&] { return snackShown(notices::kConnectFailedTitle, "密码错误"); }));
    // A refused peer is never bound and never gets a session.
    EXPECT_TRUE(host->peerId().isEmpty());
    EXPECT_TRUE(host->sessions().empty());
    EXPECT_TRUE(sentBy(kHostId, "offer").empty());
    // The caller keeps its role and progress after a refusal.
    EXPECT_EQ(caller->callRole(), CallRole::Calling);
    EXPECT_DOUBLE_EQ(caller->progress(), 0.1);

    // Now even the right password is refused, without being looked at.
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return authFailsTo(kCallerId).size() == 7; }));
    EXPECT_EQ(authFailsTo(kCallerId).back()["data"]["desc"], "10分钟内连接密码输入错误超过 5 次");
    ASSERT_TRUE(waitUntil([&] {
        return snackShown(notices::kConnectFailedTitle, "10分钟内连接密码输入错误超过 5 次");
    }));
    EXPECT_EQ(host->attemptLog().size(), 6);

    // Once the failures leave the ten-minute window the right password gets through.
    now += 10 * 60 * 1000 + 1;
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kHostId, "offer").size() == 1; }));
    EXPECT_EQ(host->peerId(), kCallerId);
}

TEST_F(SessionSetupTest, StoredHashIsSentUnchangedAndAcceptedWhileThePasswordHolds) {
    tmtest::await(host->hostService().start(app::HostService::Start::Force));
    const QString stored = *app::bcryptHash(QString::fromLatin1(kHostPwd));
    connect({}, stored);
    ASSERT_TRUE(waitUntil([&] { return sentBy(kHostId, "offer").size() == 1; }));
    EXPECT_EQ(sentBy(kCallerId, "auth").front()["data"]["cryptConnPwd"], stored.toStdString());

    // A typed password wins over a stored hash.
    connect(QString::fromLatin1(kHostPwd), QStringLiteral("$2a$10$stale"));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "auth").size() == 2; }));
    const std::string second = sentBy(kCallerId, "auth").back()["data"]["cryptConnPwd"];
    EXPECT_NE(second, stored.toStdString());
    EXPECT_NE(second, "$2a$10$stale");
}

TEST_F(SessionSetupTest, ServiceOffAsksTheLocalUserAndOnlyTheirYesStartsIt) {
    hostApp->setShowStartWarning(false);  // even with the warning switched off
    QSignalSpy prompts(&host->hostService(), &app::HostService::warningRequested);
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return authFailsTo(kCallerId).size() == 1; }));
    EXPECT_EQ(authFailsTo(kCallerId).front()["data"]["desc"], "受控方未开启服务，请对方开启后重试");
    ASSERT_TRUE(waitUntil([&] { return prompts.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] {
        return snackShown(notices::kConnectFailedTitle, "受控方未开启服务，请对方开启后重试");
    }));
    EXPECT_FALSE(host->hostService().serviceIsOpen());
    EXPECT_TRUE(host->peerId().isEmpty());

    host->hostService().cancelWarning();
    EXPECT_FALSE(host->hostService().serviceIsOpen());
    // A "yes" without a dialog on screen does nothing.
    host->hostService().confirmWarning();
    EXPECT_FALSE(host->hostService().serviceIsOpen());

    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return prompts.size() == 2; }));
    host->hostService().confirmWarning();
    EXPECT_TRUE(tmtest::waitUntil([&] { return host->hostService().serviceIsOpen(); }));
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kHostId, "offer").size() == 1; }));
}

TEST_F(SessionSetupTest, ConnectIsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        QString peerId;
        bool closeSignalling;
        QString notice;
    };
    const std::vector<Case> cases{
        {"empty ID", QString(), false, notices::kNoDeviceId},
        {"own ID", QString::fromLatin1(kCallerId), false, notices::kOwnDevice},
        {"signalling closed", QString::fromLatin1(kHostId), true, notices::kSignallingClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.closeSignalling) {
            server->signalling().dropAll();
            ASSERT_TRUE(waitUntil(
                [&] { return caller->signalling()->state() == State::ConnectionClosed; }));
        }
        snacks->clear();
        tmtest::await(caller->connectToDevice(c.peerId, QString::fromLatin1(kHostPwd)));
        EXPECT_TRUE(snackShown(notices::kTipTitle, c.notice));
        EXPECT_EQ(caller->callRole(), CallRole::None);
        EXPECT_TRUE(media.peerIds().isEmpty());
        EXPECT_TRUE(sentBy(kCallerId, "auth").empty());
    }
}

TEST_F(SessionSetupTest, OfflineTargetShowsTheNoticeAndStopsWaiting) {
    caller->connectToDevice(QStringLiteral("999888777"), QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([&] { return snackShown(notices::kTipTitle, notices::kTargetOffline); }));
    EXPECT_FALSE(caller->setupTimerRunning());
}

TEST_F(SessionSetupTest, SetupWithoutAnAnswerEndsAfterItsTimeOut) {
    caller = makeController(*callerApp, {}, nullptr, {kNoAutomaticTicks, 50, 0});
    caller->startSignallingFor(callerApp->thisDevice());
    ASSERT_TRUE(waitUntil([&] { return caller->signalling()->state() == State::ConnectionOpen; }));
    tmtest::await(host->hostService().start(app::HostService::Start::Force));
    // The server relays nothing: the auth never reaches the host, no answer ever comes.
    server->signalling().setSilent(true);
    caller->connectToDevice(QString::fromLatin1(kHostId), QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] {
        return snackShown(notices::kConnectFailedTitle, notices::kSetupTimedOut);
    })) << "no time-out notice";
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "bye").size() == 1; }));
    EXPECT_EQ(caller->peerConnection(), nullptr);
    EXPECT_DOUBLE_EQ(caller->progress(), 0.0);
    EXPECT_EQ(caller->callRole(), CallRole::None);
}

TEST_F(SessionSetupTest, HangupSendsOneByeAndThePeerEndsItsSideWithoutOne) {
    connectFully();
    const QString callerConnection = callerPc();
    const QString hostConnection = hostPc();
    tmtest::await(caller->hangup());
    tmtest::await(caller->hangup());
    ASSERT_TRUE(waitUntil([&] { return host->peerConnection() == nullptr; }));
    const std::vector<Json> byes = sentBy(kCallerId, "bye");
    ASSERT_EQ(byes.size(), 1u);
    EXPECT_EQ(byes.front()["data"],
              (Json{{"session_id", kSessionId.toStdString()}, {"from", kCallerId}}));
    EXPECT_TRUE(sentBy(kHostId, "bye").empty());
    for (const QString& id : {callerConnection, hostConnection}) {
        EXPECT_TRUE(media.peer(id)->closed);
        EXPECT_TRUE(media.peer(id)->disposed);
    }
    EXPECT_TRUE(host->sessions().empty());
    EXPECT_EQ(caller->callRole(), CallRole::None);
    EXPECT_EQ(host->callRole(), CallRole::None);
    EXPECT_DOUBLE_EQ(caller->progress(), 0.0);
    EXPECT_TRUE(caller->panel()->observerMode());
    EXPECT_TRUE(caller->panel()->menuLabelsShown());
}

TEST_F(SessionSetupTest, HangupWithSkipByeSendsNothing) {
    connectFully();
    tmtest::await(caller->hangup(QStringLiteral("yes")));
    EXPECT_EQ(caller->peerConnection(), nullptr);
    // A later frame from the caller proves the server has everything it sent before.
    tmtest::await(caller->signalling()->sendSignedSignal("probe", Json::object()));
    ASSERT_TRUE(waitUntil([&] { return !sentBy(kCallerId, "probe").empty(); }));
    EXPECT_TRUE(sentBy(kCallerId, "bye").empty());
}

TEST_F(SessionSetupTest, EndingBeforeQuitSaysByeThenClosesTheSignalling) {
    connectFully();
    const QString callerConnection = callerPc();
    caller->endBeforeQuit(std::chrono::milliseconds(5000));
    // The caller's part happened before the call returned: the program quits right after.
    EXPECT_TRUE(media.peer(callerConnection)->disposed);
    EXPECT_EQ(caller->signalling()->state(), State::ConnectionClosed);
    // The server (in this process, so it reads on after the call) got the "bye" before the end
    // of the connection.
    ASSERT_TRUE(waitUntil([&] { return !bound(kCallerId); }));
    EXPECT_EQ(sentBy(kCallerId, "bye").size(), 1u);
    // The host ends its side on the "bye", not as a lost connection.
    ASSERT_TRUE(waitUntil([&] { return host->peerConnection() == nullptr; }));
    EXPECT_TRUE(host->sessions().empty());
    EXPECT_FALSE(snackShown(notices::kTipTitle, notices::kConnectionLost));
    // The program then tears the controller down.
    caller.reset();
}

TEST_F(SessionSetupTest, SecondConnectEndsTheFirstSessionBeforeReplacingIt) {
    connectFully();
    const QString first = callerPc();
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "answer").size() == 2; }));
    EXPECT_EQ(sentBy(kCallerId, "bye").size(), 1u);
    EXPECT_TRUE(media.peer(first)->disposed);
    EXPECT_NE(callerPc(), first);
    // The bye came before the second auth.
    const Json& all = server->signalling().receivedMessages();
    int byeAt = -1;
    int secondAuthAt = -1;
    int auths = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]["from"] != kCallerId) {
            continue;
        }
        if (all[i]["type"] == "bye") {
            byeAt = int(i);
        } else if (all[i]["type"] == "auth" && ++auths == 2) {
            secondAuthAt = int(i);
        }
    }
    EXPECT_LT(byeAt, secondAuthAt);
}

TEST_F(SessionSetupTest, StaleAndForgedMessagesChangeNothing) {
    connectFully();
    const std::size_t remoteSets = media.callCount(app::media::method::setRemoteDescription);
    const std::size_t candidateAdds = media.callCount(app::media::method::addCandidate);
    const Json description{{"sdp", "v=0"}, {"type", "offer"}};
    const Json candidate{{"sdpMLineIndex", 0}, {"sdpMid", "0"}, {"candidate", "c:forged"}};
    const std::string other = "111222333-999";
    // Each frame is wrong in one way: another session, another sender or another recipient.
    inject(kCallerId, "offer",
           {{"to", kCallerId},
            {"from", kHostId},
            {"description", description},
            {"session_id", other},
            {"media", "video"}});
    inject(kCallerId, "offer",
           {{"to", kCallerId},
            {"from", "999"},
            {"description", description},
            {"session_id", kSessionId.toStdString()},
            {"media", "video"}});
    inject(kCallerId, "answer",
           {{"to", "999"},
            {"from", kHostId},
            {"description", description},
            {"session_id", kSessionId.toStdString()}});
    inject(kCallerId, "candidate",
           {{"to", kCallerId}, {"from", kHostId}, {"candidate", candidate}, {"session_id", other}});
    inject(kCallerId, "candidate",
           {{"to", kCallerId},
            {"from", "999"},
            {"candidate", candidate},
            {"session_id", kSessionId.toStdString()}});
    inject(kCallerId, "bye", {{"session_id", kSessionId.toStdString()}, {"from", "999"}});
    inject(kCallerId, "bye", {{"session_id", other}, {"from", kHostId}});
    inject(kCallerId, "error", {{"to", "999"}});
    inject(kCallerId, "authFail", {{"to", kCallerId}, {"from", "999"}, {"desc", "forged"}});
    // A last good frame: once it is handled, every frame before it was too.
    inject(kCallerId, "candidate",
           {{"to", kCallerId},
            {"from", kHostId},
            {"candidate", {{"sdpMLineIndex", 0}, {"sdpMid", "0"}, {"candidate", "c:good"}}},
            {"session_id", kSessionId.toStdString()}});
    ASSERT_TRUE(waitUntil([&] { return media.peer(callerPc())->candidates.size() == 1; }));
    EXPECT_EQ(media.peer(callerPc())->candidates.front()["candidate"], "c:good");
    EXPECT_EQ(std::size_t(media.callCount(app::media::method::setRemoteDescription)), remoteSets);
    EXPECT_EQ(std::size_t(media.callCount(app::media::method::addCandidate)), candidateAdds + 1);
    EXPECT_EQ(caller->sessions().size(), 1u);
    EXPECT_NE(caller->peerConnection(), nullptr);
    EXPECT_FALSE(media.peer(callerPc())->closed);
    EXPECT_TRUE(snacks->isEmpty());
}

TEST_F(SessionSetupTest, LeaveForgetsTheSessionsOfTheDeviceThatLeft) {
    connectFully();
    ASSERT_EQ(caller->sessions().count(kSessionId), 1u);
    inject(kCallerId, "leave", Json(kHostId));
    ASSERT_TRUE(waitUntil([&] { return caller->sessions().empty(); }));
}

TEST_F(SessionSetupTest, DisconnectedConnectionEndsTheSessionWithoutBye) {
    connectFully();
    media.emitState(callerPc(), "connected");
    ASSERT_TRUE(waitUntil([&] { return caller->progress() == 1.0; }));
    const QString pc = callerPc();
    media.emitState(pc, "disconnected");
    ASSERT_TRUE(waitUntil([&] { return caller->peerConnection() == nullptr; }));
    EXPECT_TRUE(snackShown(notices::kTipTitle, notices::kConnectionLost));
    ASSERT_TRUE(waitUntil([&] { return media.peer(pc)->disposed; }));
    EXPECT_DOUBLE_EQ(caller->progress(), 0.0);
    tmtest::await(caller->signalling()->sendSignedSignal("probe", Json::object()));
    ASSERT_TRUE(waitUntil([&] { return !sentBy(kCallerId, "probe").empty(); }));
    EXPECT_TRUE(sentBy(kCallerId, "bye").empty());
}

}  // namespace

namespace {

TEST_F(SessionSetupTest, HangupWhileTheConnectionOpensLetsItGoUnused) {
    tmtest::await(host->hostService().start(app::HostService::Start::Force));
    // The plug-in answers on a later turn: the hang-up comes while the connection is opening.
    connect(QString::fromLatin1(kHostPwd));
    tmtest::await(caller->hangup(QStringLiteral("yes")));
    ASSERT_TRUE(waitUntil([&] {
        const tmtest::FakePeer* peer = media.lastPeer();
        return peer && peer->disposed;
    }));
    EXPECT_EQ(caller->peerConnection(), nullptr);
    EXPECT_EQ(caller->controlChannel(), nullptr);
    tmtest::await(caller->signalling()->sendSignedSignal("probe", Json::object()));
    ASSERT_TRUE(waitUntil([&] { return !sentBy(kCallerId, "probe").empty(); }));
    EXPECT_TRUE(sentBy(kCallerId, "auth").empty());
    // (The server answers the probe, an unknown type, with "error": only that notice shows.)
    EXPECT_FALSE(snackShown(notices::kConnectFailedTitle, notices::kSetupFailed));
}

}  // namespace

namespace {

// However the connection is lost, the session ends the same way: the notice, a hang-up without
// "bye", the connection released.
TEST_F(SessionSetupTest, ALostConnectionEndsTheSessionWhateverLostIt) {
    const std::vector<std::string> causes{"failed", "disconnected", "closed",
                                          "control channel closed", "leave of the peer"};
    for (const std::string& cause : causes) {
        SCOPED_TRACE(cause);
        connectFully();
        const QString pc = callerPc();
        snacks->clear();
        if (cause == "control channel closed") {
            const tmtest::FakePeer* peer = media.peer(pc);
            media.emitEvent(pc, app::media::event::dataChannelState,
                            {{"dataChannelId", peer->channels.begin().key()}, {"state", "closed"}});
        } else if (cause == "leave of the peer") {
            inject(kCallerId, "leave", Json(kHostId));
        } else {
            media.emitState(pc, QString::fromStdString(cause));
        }
        ASSERT_TRUE(waitUntil([&] { return caller->peerConnection() == nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return media.peer(pc)->disposed; }));
        EXPECT_TRUE(snackShown(notices::kTipTitle, notices::kConnectionLost));
        EXPECT_DOUBLE_EQ(caller->progress(), 0.0);
        EXPECT_EQ(caller->callRole(), CallRole::None);
        tmtest::await(caller->signalling()->sendSignedSignal("probe", Json::object()));
        ASSERT_TRUE(waitUntil([&] { return !sentBy(kCallerId, "probe").empty(); }));
        EXPECT_TRUE(sentBy(kCallerId, "bye").empty());
        // The host's side goes too, so that the next round starts clean.
        tmtest::await(host->hangup(QStringLiteral("yes")));
        server->signalling().clearReceivedMessages();
    }
}

}  // namespace

namespace {

TEST_F(SessionSetupTest, TheHostOffersOneAtATime) {
    connectFully();
    // Two media changes in a row: the second offer waits for the answer to the first.
    host->localMedia().startMediaAndOffer(QStringLiteral("screen"));
    host->localMedia().startMediaAndOffer(QStringLiteral("screen"));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kHostId, "offer").size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "answer").size() == 3; }));
    // In the order the server got them, an answer always comes between two offers.
    int unanswered = 0;
    for (const Json& frame : server->signalling().receivedMessages()) {
        if (frame["type"] == "offer") {
            EXPECT_EQ(unanswered, 0) << "an offer went out before the last one was answered";
            ++unanswered;
        } else if (frame["type"] == "answer") {
            unanswered = 0;
        }
    }
    // The last answer left the caller; the host takes it on a later turn.
    EXPECT_TRUE(waitUntil([&] {
        return !host->currentSession()->offerQueued && !host->currentSession()->offerInFlight;
    }));
}

// The offer waiting for its answer is done with when the answer cannot be applied: the offer
// queued behind it goes, and so do later ones.
TEST_F(SessionSetupTest, AnAnswerThatCannotBeAppliedLetsTheNextOfferGo) {
    connectFully();
    ASSERT_TRUE(waitUntil([&] { return !host->currentSession()->offerInFlight; }));
    server->signalling().setSilent(true);  // the caller does not see the host's next offer
    host->localMedia().startMediaAndOffer(QStringLiteral("screen"));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kHostId, "offer").size() == 2; }));
    host->localMedia().startMediaAndOffer(QStringLiteral("screen"));
    ASSERT_TRUE(waitUntil([&] { return host->currentSession()->offerQueued; }));
    server->signalling().setSilent(false);
    // The peer answers with something the connection refuses.
    inject(kHostId, "answer",
           {{"to", kHostId},
            {"from", kCallerId},
            {"description", {{"sdp", "not a description"}, {"type", "answer"}}},
            {"session_id", kSessionId.toStdString()}});
    ASSERT_TRUE(waitUntil([&] { return sentBy(kHostId, "offer").size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "answer").size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return !host->currentSession()->offerInFlight; }));
    host->localMedia().startMediaAndOffer(QStringLiteral("screen"));
    EXPECT_TRUE(waitUntil([&] { return sentBy(kHostId, "offer").size() == 4; }));
}

class SessionOfferWaitTest : public tmtest::TwoDeviceFixture {
protected:
    void SetUp() override {
        hostTiming.answerWaitMs = 300;
        TwoDeviceFixture::SetUp();
    }
};

// A peer that offers at the same time as the host (glare) may drop the host's offer and never
// answer it: the host's next offer waits only for a while, not for the rest of the session.
TEST_F(SessionOfferWaitTest, AnOfferThePeerNeverAnswersHoldsTheNextOneOnlyForAWhile) {
    connectFully();
    ASSERT_TRUE(waitUntil([&] { return !host->currentSession()->offerInFlight; }));
    server->signalling().setSilent(true);  // the host's offer is lost on the way
    host->localMedia().startMediaAndOffer(QStringLiteral("screen"));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kHostId, "offer").size() == 2; }));
    host->localMedia().startMediaAndOffer(QStringLiteral("screen"));
    ASSERT_TRUE(waitUntil([&] { return host->currentSession()->offerQueued; }));
    server->signalling().setSilent(false);
    // The queued offer goes once the wait is over, and the caller answers it.
    ASSERT_TRUE(waitUntil([&] { return sentBy(kHostId, "offer").size() == 3; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "answer").size() == 2; }));
    EXPECT_TRUE(waitUntil([&] {
        return !host->currentSession()->offerQueued && !host->currentSession()->offerInFlight;
    }));
}

TEST_F(SessionSetupTest, AnOfferThatCouldNotBeSentHoldsNoLaterOne) {
    connectFully();
    server->signalling().dropAll();
    ASSERT_TRUE(waitUntil([&] { return host->signalling()->state() == State::ConnectionClosed; }));
    ASSERT_TRUE(host->currentSession());
    tmtest::await(host->sendOffer(host->currentSession()));
    // No answer can come for it, so nothing may wait for one.
    EXPECT_FALSE(host->currentSession()->offerInFlight);
}

}  // namespace

namespace {

// A command the control channel refuses (longer than the peer takes, say) is not lost silently:
// the sender logs why.
TEST_F(SessionSetupTest, ACommandTheChannelRefusesIsLoggedWithTheReason) {
    connectFully();
    ASSERT_NE(caller->controlChannel(), nullptr);
    tmtest::LogCapture log(app::AppLog::logger());
    const std::string reason = "the message of 70000 bytes is larger than the 65536 bytes";
    media.failNext(app::media::method::dataChannelSend, QString::fromStdString(reason));
    caller->menu()->requestVideoSize(QStringLiteral("1280x720"));
    ASSERT_TRUE(
        waitUntil([&] { return media.callCount(app::media::method::dataChannelSend) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return log.count(spdlog::level::err, reason) == 1; }));
}

}  // namespace

namespace {

// Credentials past their renewal time (a watchdog that did not get to them: a suspended machine)
// are renewed before a session's connection is made with them, on both sides.
TEST_F(SessionSetupTest, ASessionWithStaleTurnCredentialsFetchesNewOnesFirst) {
    ASSERT_TRUE(waitUntil([&] {
        return host->signalling()->turnAnswer() && caller->signalling()->turnAnswer() &&
               !host->signalling()->turnRequestPending() &&
               !caller->signalling()->turnRequestPending();
    }));
    const int fetched = requestsTo("/api/turn");
    now += 25LL * 3600 * 1000;  // past the devserver's 24 h
    connectFully();
    EXPECT_EQ(requestsTo("/api/turn"), fetched + 2);
    for (const SessionController* side : {host.get(), caller.get()}) {
        const tmtest::FakePeer* peer = media.peer(side->peerConnection()->id());
        ASSERT_TRUE(peer);
        EXPECT_EQ(unordered(peer->configuration["iceServers"]),
                  unordered(side->signalling()->iceConfig()["iceServers"]));
    }
}

}  // namespace

namespace {

// A candidate found before this side's offer (or answer) is out follows it at once: never ahead
// of the description it belongs to, and never later than needed.
TEST_F(SessionSetupTest, EarlyCandidatesFollowTheirDescription) {
    // Each side's connection is ready for its candidates (the session holds it).
    const auto ready = [](const SessionController& side) {
        return side.currentSession() && side.currentSession()->pc;
    };
    tmtest::await(host->hostService().start(app::HostService::Start::Force));
    server->signalling().setSilent(true);  // the auth is held back
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "auth").size() == 1 && ready(*caller); }));
    media.emitCandidate(callerPc(), "candidate:2 1 udp 1 10.0.0.2 5000 typ host");
    server->signalling().setSilent(false);
    // The host's first offer cannot be made: its candidate waits for the next one.
    media.failNext(app::media::method::createOffer);
    inject(kHostId, "auth", sentBy(kCallerId, "auth").front()["data"]);
    ASSERT_TRUE(waitUntil(
        [&] { return ready(*host) && media.callCount(app::media::method::createOffer) == 1; }));
    media.emitCandidate(hostPc(), "candidate:1 1 udp 1 10.0.0.1 5000 typ host");
    tmtest::await(host->signalling()->sendSignedSignal("probe", Json::object()));
    ASSERT_TRUE(waitUntil([&] { return !sentBy(kHostId, "probe").empty(); }));
    EXPECT_TRUE(sentBy(kHostId, "candidate").empty());
    EXPECT_TRUE(sentBy(kCallerId, "candidate").empty());
    tmtest::await(host->sendOffer(host->currentSession()));
    ASSERT_TRUE(waitUntil([&] {
        return sentBy(kHostId, "candidate").size() == 1 &&
               sentBy(kCallerId, "candidate").size() == 1;
    }));
    // In the order the server got them, each side's description comes before its candidate.
    std::vector<std::string> order;
    for (const Json& frame : server->signalling().receivedMessages()) {
        if (frame["type"] != "new") {
            order.push_back(frame["from"].get<std::string>() + " " +
                            frame["type"].get<std::string>());
        }
    }
    const auto at = [&](const std::string& entry) {
        return std::find(order.begin(), order.end(), entry) - order.begin();
    };
    EXPECT_LT(at(std::string(kHostId) + " offer"), at(std::string(kHostId) + " candidate"));
    EXPECT_LT(at(std::string(kCallerId) + " answer"), at(std::string(kCallerId) + " candidate"));
    ASSERT_TRUE(waitUntil([&] { return media.peer(callerPc())->candidates.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return media.peer(hostPc())->candidates.size() == 1; }));
}

}  // namespace
