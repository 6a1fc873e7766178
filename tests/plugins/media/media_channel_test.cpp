// The media channel on real GStreamer: two peer connections in one process, driven through the
// channel the way the session code drives them, with candidates exchanged from the events.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "plugins/media/media_channel.h"
#include "plugins/media/peer_liveness.h"
#include "plugins/media/remote_frame_hub.h"
#include "plugins/media/remote_video_item.h"
#include "tests/plugins/media/media_channel_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

namespace method = app::media::method;
namespace event = app::media::event;

using mediatest::Event;
using mediatest::kConnectMs;

using MediaChannelTest = mediatest::MediaChannelFixture;

TEST_F(MediaChannelTest, TwoConnectionsConnectAndCarryDataInOrder) {
    QString a;
    QString b;
    connectPair(&a, &b);
    // Each candidate answered so far was accepted, which shows that the fixture held them back
    // until the receiver had its remote description.
    EXPECT_EQ(candidateFailures_, 0);
    for (const Event& e : eventsOf(a, event::iceCandidate)) {
        const QVariantMap candidate = e.payload.value("candidate").toMap();
        EXPECT_TRUE(candidate.value("candidate").toString().startsWith("candidate:"));
        EXPECT_FALSE(candidate.value("sdpMid").toString().isEmpty());
    }

    // The offerer's own channel opens; the answerer hears of the offerer's channel by label.
    const QString own = channels_.value(a);
    // The two ends know the same channel by ids of their own, so each side's "open" is looked up
    // with the id that side was given.
    ASSERT_TRUE(tmtest::waitUntil([&] { return channelOpen(a, own); }, kConnectMs));
    ASSERT_TRUE(
        tmtest::waitUntil([&] { return !remoteChannel(b, "pc1-dc").isEmpty(); }, kConnectMs));
    const QString received = remoteChannel(b, "pc1-dc");
    ASSERT_TRUE(tmtest::waitUntil([&] { return channelOpen(b, received); }, kConnectMs));

    // The length is explicit because the first byte is zero and would end a C string. The 12 bytes
    // are four escaped ones, seven for " binary" and the literal's closing zero, so zero bytes at
    // both ends have to survive.
    QByteArray binary("\x00\x01\xfe\xff binary", 12);
    ok(method::dataChannelSend,
       {{"peerConnectionId", a}, {"dataChannelId", own}, {"text", "héllo"}});
    ok(method::dataChannelSend,
       {{"peerConnectionId", a}, {"dataChannelId", own}, {"binary", binary}});
    ASSERT_TRUE(tmtest::waitUntil(
        [&] { return eventsOf(b, event::dataChannelMessage).size() >= 2; }, kConnectMs));
    const auto messages = eventsOf(b, event::dataChannelMessage);
    // The text was sent first and the channel is ordered, so it has to be message 0 and the binary
    // message 1. The payload key tells the two kinds apart.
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
    // The connection is already up: the video transceiver negotiated by openConnection takes the
    // track, and no second negotiate follows.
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

    // The item asks the hub for the track's frames as a shown video would; waiting for a few
    // frames to be both received and shown covers the path through decoder, hub and item.
    mediaplugin::RemoteVideoItem item;
    item.setFrameHub(service_.frameHub());
    item.setTrackId(remoteTrack);
    ASSERT_TRUE(tmtest::waitUntil(
        [&] {
            const auto slot = service_.frameHub()->slot(remoteTrack);
            // The slot may not exist yet on early polls, so it is tested before its count is read.
            return slot && slot->frameCount() >= 10 && item.shownFrames() >= 2;
        },
        kConnectMs));
    // The request named no width or height, so this is also the default size of a capture.
    EXPECT_EQ(item.frameSize(), QSize(320, 240));

    // videotestsrc's colour bars survive the H.264 round trip: the first of the seven is white,
    // the sixth red, the seventh blue.
    const QImage frame = service_.frameHub()->slot(remoteTrack)->latest();
    // H.264 and the colour conversion are lossy, so each component may be off by up to 49.
    auto near = [](QColor c, int r, int g, int b) {
        return std::abs(c.red() - r) < 50 && std::abs(c.green() - g) < 50 &&
               std::abs(c.blue() - b) < 50;
    };
    // Integer division gives 45, so the samples lie at x = 22, 247 and 292. The real bars are
    // about 45.7 wide, which puts these points well inside the first, sixth and seventh, away from
    // blurred edges. Row 40 lies in the upper part of the picture, where the tall bars are.
    const int bar = 320 / 7;
    EXPECT_TRUE(near(frame.pixelColor(bar / 2, 40), 255, 255, 255));
    EXPECT_TRUE(near(frame.pixelColor(bar * 5 + bar / 2, 40), 255, 0, 0));
    EXPECT_TRUE(near(frame.pixelColor(bar * 6 + bar / 2, 40), 0, 0, 255));

    ok(method::stopStream, {{"streamId", stream.value("streamId")}});
    // Stopping a stream also forgets its id, so a second stop has to fail.
    EXPECT_FALSE(call(method::stopStream, {{"streamId", stream.value("streamId")}}).ok());
}

// The closed side's pipeline stops without a word the peer would understand as an end (the data
// channels' reset is all it sends); the survivor notices the silence within the limit.
TEST_F(MediaChannelTest, ClosingOneSideEndsTheOther) {
    QString a;
    QString b;
    connectPair(&a, &b);
    ok(method::closePeerConnection, {{"peerConnectionId", a}});
    // Checked without waiting: a's "closed" event has to be there by the time the close call is
    // answered.
    EXPECT_TRUE(reached(a, "closed"));
    // The silence limit is taken in milliseconds, with five seconds on top for the survivor to
    // notice and report it.
    const int boundMs = int(mediaplugin::kPeerSilenceLimit.count()) + 5000;
    // Which of the three states b reports first is left open; any of them tells the app that the
    // peer is gone.
    EXPECT_TRUE(tmtest::waitUntil(
        [&] { return reached(b, "disconnected") || reached(b, "failed") || reached(b, "closed"); },
        boundMs));
}

TEST_F(MediaChannelTest, UnknownIceTransportPolicyIsRefused) {
    // A word outside the accepted set, a known word in the wrong case and a value that is not a
    // string: the match has to be exact.
    for (const QVariant& policy : {QVariant("none"), QVariant("RELAY"), QVariant(1)}) {
        const QVariantMap configuration{{"iceServers", QVariantList{}},
                                        {"iceTransportPolicy", policy}};
        const telmora::MethodResult result = call(
            method::createPeerConnection, {{"configuration", configuration}, {"constraints", {}}});
        ASSERT_FALSE(result.ok()) << policy.toString().toStdString();
        EXPECT_TRUE(result.error().message.startsWith("unknown iceTransportPolicy"))
            << result.error().message.toStdString();
    }
    // Nothing was made for the refused calls: the next connection is the first.
    EXPECT_EQ(openConnection({{"iceTransportPolicy", "relay"}}), "pc-1");
}

TEST_F(MediaChannelTest, DisposedConnectionAndUnknownMethodsAreRefused) {
    const QString id = openConnection();
    ok(method::disposePeerConnection, {{"peerConnectionId", id}});
    // Disposing a second time is refused like any other use of the id, and all four calls give the
    // same code and message.
    for (const QString& name : {method::createOffer, method::addTransceiver,
                                method::closePeerConnection, method::disposePeerConnection}) {
        const telmora::MethodResult result = call(name, {{"peerConnectionId", id}});
        ASSERT_FALSE(result.ok()) << name.toStdString();
        EXPECT_EQ(result.error().code, "media error");
        EXPECT_EQ(result.error().message, "no such peer connection");
    }
    // An unknown method name is reported as not implemented, which callers can tell from a media
    // error.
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
    // The same track is accepted by the audio sender, so the refusal above was about its kind and
    // not about the track or the connection.
    ok(method::setSenderTrack,
       {{"peerConnectionId", other}, {"kind", "audio"}, {"trackId", audioTrack}});
}

}  // namespace
