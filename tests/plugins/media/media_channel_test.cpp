// The media channel on real GStreamer: two peer connections in one process, driven through the
// channel the way the session code drives them, with candidates exchanged from the events.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "app/session/media/MediaChannel.h"
#include "plugins/media/media_service.h"
#include "plugins/media/remote_frame_hub.h"
#include "plugins/media/remote_video_item.h"
#include "telmora/messenger.h"
#include "tests/support/qt_wait.h"

namespace {

namespace method = app::media::method;
namespace event = app::media::event;

constexpr int kConnectMs = 30000;

struct Event {
    QString name;
    QVariantMap payload;
};

class MediaChannelTest : public testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&messenger_, &telmora::Messenger::eventReceived, &messenger_,
                         [this](const QString& channel, const QString& name, const QVariant& v) {
                             if (channel == app::media::kChannel) {
                                 onEvent(name, v.toMap());
                             }
                         });
    }

    telmora::MethodResult call(const QString& name, const QVariantMap& arguments) {
        std::optional<telmora::MethodResult> answer;
        messenger_.invokeMethod(app::media::kChannel, name, arguments,
                                [&answer](const telmora::MethodResult& r) { answer = r; });
        if (!tmtest::waitUntil([&answer] { return answer.has_value(); }, 20000)) {
            return telmora::MethodResult::failure(QStringLiteral("test: no answer"));
        }
        return *answer;
    }

    QVariantMap ok(const QString& name, const QVariantMap& arguments) {
        const telmora::MethodResult result = call(name, arguments);
        EXPECT_TRUE(result.ok()) << name.toStdString() << ": "
                                 << result.error().message.toStdString();
        return result.value().toMap();
    }

    // A connection opened as the session code opens one: audio and video transceivers and the
    // control channel "pc1-dc" (with the id the app passes, which must not be forced).
    QString openConnection() {
        const QVariantMap configuration{{"iceServers", QVariantList{}},
                                        {"sdpSemantics", "unified-plan"}};
        const QString id = ok(method::createPeerConnection,
                              {{"configuration", configuration}, {"constraints", QVariantMap{}}})
                               .value("peerConnectionId")
                               .toString();
        for (const char* kind : {"audio", "video"}) {
            ok(method::addTransceiver,
               {{"peerConnectionId", id}, {"kind", kind}, {"direction", "sendrecv"}});
        }
        const QVariantMap options{
            {"ordered", true}, {"protocol", "sctp"}, {"negotiated", false}, {"id", 1}};
        channels_[id] = ok(method::createDataChannel,
                           {{"peerConnectionId", id}, {"label", "pc1-dc"}, {"options", options}})
                            .value("dataChannelId")
                            .toString();
        return id;
    }

    // Offer from a, answer from b; the candidates flow as they are announced.
    void negotiate(const QString& a, const QString& b) {
        const QVariantMap offer = ok(method::createOffer, {{"peerConnectionId", a}});
        ASSERT_EQ(offer.value("type").toString(), "offer");
        ASSERT_TRUE(offer.value("sdp").toString().contains("H264"));
        ok(method::setLocalDescription, {{"peerConnectionId", a}, {"description", offer}});
        ok(method::setRemoteDescription, {{"peerConnectionId", b}, {"description", offer}});
        remoteSet_.insert(b, true);
        const QVariantMap answer = ok(method::createAnswer, {{"peerConnectionId", b}});
        ASSERT_EQ(answer.value("type").toString(), "answer");
        ok(method::setLocalDescription, {{"peerConnectionId", b}, {"description", answer}});
        ok(method::setRemoteDescription, {{"peerConnectionId", a}, {"description", answer}});
        remoteSet_.insert(a, true);
        peerOf_.insert(a, b);
        peerOf_.insert(b, a);
        forwardCandidates();
    }

    void onEvent(const QString& name, const QVariantMap& payload) {
        events_.push_back({name, payload});
        if (name == event::iceCandidate) {
            pending_.push_back(
                {payload.value("peerConnectionId").toString(), payload.value("candidate").toMap()});
            forwardCandidates();
        }
    }

    void forwardCandidates() {
        for (auto it = pending_.begin(); it != pending_.end();) {
            const QString to = peerOf_.value(it->first);
            if (to.isEmpty() || !remoteSet_.value(to)) {
                ++it;
                continue;
            }
            const QVariantMap arguments{{"peerConnectionId", to}, {"candidate", it->second}};
            messenger_.invokeMethod(
                app::media::kChannel, method::addCandidate, arguments,
                [this](const telmora::MethodResult& r) { candidateFailures_ += r.ok() ? 0 : 1; });
            it = pending_.erase(it);
        }
    }

    std::vector<Event> eventsOf(const QString& id, const QString& name) const {
        std::vector<Event> found;
        for (const Event& e : events_) {
            if (e.name == name && e.payload.value("peerConnectionId").toString() == id) {
                found.push_back(e);
            }
        }
        return found;
    }

    bool reached(const QString& id, const QString& state) const {
        for (const Event& e : eventsOf(id, event::connectionState)) {
            if (e.payload.value("state").toString() == state) {
                return true;
            }
        }
        return false;
    }

    bool channelOpen(const QString& id, const QString& channelId) const {
        for (const Event& e : eventsOf(id, event::dataChannelState)) {
            if (e.payload.value("dataChannelId") == channelId &&
                e.payload.value("state") == "open") {
                return true;
            }
        }
        return false;
    }

    // The remote channel with this label that the peer opened on connection id, or empty.
    QString remoteChannel(const QString& id, const QString& label) const {
        for (const Event& e : eventsOf(id, event::dataChannel)) {
            if (e.payload.value("label") == label) {
                return e.payload.value("dataChannelId").toString();
            }
        }
        return {};
    }

    void connectPair(QString* a, QString* b) {
        *a = openConnection();
        *b = openConnection();
        negotiate(*a, *b);
        ASSERT_TRUE(tmtest::waitUntil(
            [&] { return reached(*a, "connected") && reached(*b, "connected"); }, kConnectMs));
    }

    telmora::Messenger messenger_;
    mediaplugin::MediaService service_{&messenger_, nullptr};
    std::vector<Event> events_;
    std::vector<std::pair<QString, QVariantMap>> pending_;
    QHash<QString, QString> peerOf_;
    QHash<QString, bool> remoteSet_;
    QHash<QString, QString> channels_;
    int candidateFailures_ = 0;
};

TEST_F(MediaChannelTest, TwoConnectionsConnectAndCarryDataInOrder) {
    QString a;
    QString b;
    connectPair(&a, &b);
    EXPECT_EQ(candidateFailures_, 0);
    for (const Event& e : eventsOf(a, event::iceCandidate)) {
        const QVariantMap candidate = e.payload.value("candidate").toMap();
        EXPECT_TRUE(candidate.value("candidate").toString().startsWith("candidate:"));
        EXPECT_FALSE(candidate.value("sdpMid").toString().isEmpty());
    }

    // The offerer's own channel opens; the answerer hears of the offerer's channel by label.
    const QString own = channels_.value(a);
    ASSERT_TRUE(tmtest::waitUntil([&] { return channelOpen(a, own); }, kConnectMs));
    ASSERT_TRUE(
        tmtest::waitUntil([&] { return !remoteChannel(b, "pc1-dc").isEmpty(); }, kConnectMs));
    const QString received = remoteChannel(b, "pc1-dc");
    ASSERT_TRUE(tmtest::waitUntil([&] { return channelOpen(b, received); }, kConnectMs));

    QByteArray binary("\x00\x01\xfe\xff binary", 12);
    ok(method::dataChannelSend,
       {{"peerConnectionId", a}, {"dataChannelId", own}, {"text", "héllo"}});
    ok(method::dataChannelSend,
       {{"peerConnectionId", a}, {"dataChannelId", own}, {"binary", binary}});
    ASSERT_TRUE(tmtest::waitUntil(
        [&] { return eventsOf(b, event::dataChannelMessage).size() >= 2; }, kConnectMs));
    const auto messages = eventsOf(b, event::dataChannelMessage);
    EXPECT_EQ(messages[0].payload.value("dataChannelId").toString(), received);
    EXPECT_EQ(messages[0].payload.value("text").toString(), QString::fromUtf8("héllo"));
    EXPECT_FALSE(messages[0].payload.contains("binary"));
    EXPECT_EQ(messages[1].payload.value("binary").toByteArray(), binary);
}

TEST_F(MediaChannelTest, TestVideoTrackArrivesDecoded) {
    QString a;
    QString b;
    connectPair(&a, &b);
    const QVariantMap stream =
        ok(method::getUserMedia, {{"video", true}, {"audio", false}, {"testSource", true}});
    const QVariantList tracks = stream.value("tracks").toList();
    ASSERT_EQ(tracks.size(), 1);
    const QString trackId = tracks[0].toMap().value("trackId").toString();
    EXPECT_EQ(tracks[0].toMap().value("kind").toString(), "video");
    ok(method::setSenderTrack, {{"peerConnectionId", a}, {"kind", "video"}, {"trackId", trackId}});

    // webrtcbin announces a track per receiving transceiver (audio and video).
    auto videoTrack = [&]() -> QVariantMap {
        for (const Event& e : eventsOf(b, event::track)) {
            if (e.payload.value("kind") == "video") {
                return e.payload;
            }
        }
        return {};
    };
    ASSERT_TRUE(tmtest::waitUntil([&] { return !videoTrack().isEmpty(); }, kConnectMs));
    const QVariantMap track = videoTrack();
    EXPECT_FALSE(track.value("streamIds").toStringList().isEmpty());
    const QString remoteTrack = track.value("trackId").toString();

    mediaplugin::RemoteVideoItem item;
    item.setFrameHub(service_.frameHub());
    item.setTrackId(remoteTrack);
    ASSERT_TRUE(tmtest::waitUntil(
        [&] {
            const auto slot = service_.frameHub()->slot(remoteTrack);
            return slot && slot->frameCount() >= 10 && item.shownFrames() >= 2;
        },
        kConnectMs));
    EXPECT_EQ(item.frameSize(), QSize(320, 240));

    // videotestsrc's colour bars survive the H.264 round trip: the first of the seven is white,
    // the sixth red, the seventh blue.
    const QImage frame = service_.frameHub()->slot(remoteTrack)->latest();
    auto near = [](QColor c, int r, int g, int b) {
        return std::abs(c.red() - r) < 50 && std::abs(c.green() - g) < 50 &&
               std::abs(c.blue() - b) < 50;
    };
    const int bar = 320 / 7;
    EXPECT_TRUE(near(frame.pixelColor(bar / 2, 40), 255, 255, 255));
    EXPECT_TRUE(near(frame.pixelColor(bar * 5 + bar / 2, 40), 255, 0, 0));
    EXPECT_TRUE(near(frame.pixelColor(bar * 6 + bar / 2, 40), 0, 0, 255));

    ok(method::stopStream, {{"streamId", stream.value("streamId")}});
    EXPECT_FALSE(call(method::stopStream, {{"streamId", stream.value("streamId")}}).ok());
}

// Not passing yet: webrtcbin 1.22 leaves the surviving side "connected" when the peer's pipeline
// stops (libnice runs no consent checks by default), so nothing reports the loss within a minute.
TEST_F(MediaChannelTest, DISABLED_ClosingOneSideEndsTheOther) {
    QString a;
    QString b;
    connectPair(&a, &b);
    ok(method::closePeerConnection, {{"peerConnectionId", a}});
    EXPECT_TRUE(reached(a, "closed"));
    EXPECT_TRUE(tmtest::waitUntil(
        [&] { return reached(b, "disconnected") || reached(b, "failed") || reached(b, "closed"); },
        60000));
}

TEST_F(MediaChannelTest, DisposedConnectionAndUnknownMethodsAreRefused) {
    const QString id = openConnection();
    ok(method::disposePeerConnection, {{"peerConnectionId", id}});
    for (const QString& name : {method::createOffer, method::addTransceiver,
                                method::closePeerConnection, method::disposePeerConnection}) {
        const telmora::MethodResult result = call(name, {{"peerConnectionId", id}});
        ASSERT_FALSE(result.ok()) << name.toStdString();
        EXPECT_EQ(result.error().code, "media error");
        EXPECT_EQ(result.error().message, "no such peer connection");
    }
    EXPECT_TRUE(call("playSound", {}).isNotImplemented());

    // A candidate before the remote description is refused, as a browser does.
    const QString other = openConnection();
    const QVariantMap candidate{{"candidate", "candidate:1 1 UDP 1 127.0.0.1 9 typ host"},
                                {"sdpMid", "0"},
                                {"sdpMLineIndex", 0}};
    EXPECT_FALSE(
        call(method::addCandidate, {{"peerConnectionId", other}, {"candidate", candidate}}).ok());
    // No camera sharing a track kind it is not.
    const QVariantMap stream =
        ok(method::getUserMedia, {{"audio", true}, {"video", false}, {"testSource", true}});
    const QString audioTrack =
        stream.value("tracks").toList().value(0).toMap().value("trackId").toString();
    EXPECT_FALSE(call(method::setSenderTrack,
                      {{"peerConnectionId", other}, {"kind", "video"}, {"trackId", audioTrack}})
                     .ok());
    ok(method::setSenderTrack,
       {{"peerConnectionId", other}, {"kind", "audio"}, {"trackId", audioTrack}});
}

}  // namespace
