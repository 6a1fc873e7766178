// This device's captures and the session's two senders, in sessions between two devices over the
// real signalling server with the media plug-in's stand-in: what is captured, what each sender
// sends, and what stops with the session or the host service.
#include <gtest/gtest.h>

#include "app/session/media/LocalMedia.h"
#include "plugins/media/media_channel.h"
#include "tests/session/controller/two_device_fixture.h"

namespace {

using app::Json;
using app::SessionController;
using tmtest::waitUntil;

using namespace tmtest::two_devices;

class LocalMediaTest : public tmtest::TwoDeviceFixture {};

TEST(CaptureSizeTest, TextShowsWidthByHeight) {
    EXPECT_EQ(app::CaptureSize{}.text(), QStringLiteral("640 x 370"));
    EXPECT_EQ((app::CaptureSize{1920, 1080}.text()), QStringLiteral("1920 x 1080"));
}

TEST_F(LocalMediaTest, TheServiceCapturesTheScreenAndTheHostSendsIt) {
    connectFully();
    // The service runs on a screen capture of the capture size and frame rate.
    ASSERT_TRUE(host->localMedia().screenStream().has_value());
    const tmtest::FakeStream& screen = media.streams().front();
    EXPECT_EQ(screen.method, "getDisplayMedia");
    EXPECT_EQ(screen.arguments.value("width").toInt(), 640);
    EXPECT_EQ(screen.arguments.value("height").toInt(), 370);
    EXPECT_EQ(screen.arguments.value("frameRate").toInt(), 18);

    // Sending the screen puts its video track on the video sender and offers again.
    tmtest::await(host->localMedia().startMediaAndOffer(QStringLiteral("screen")));
    EXPECT_TRUE(host->localMedia().mediaStarted());
    EXPECT_EQ(media.peer(hostPc())->senders.value("video"), screen.trackIds.front());
    EXPECT_EQ(host->localMedia().videoSenderTrack(), screen.trackIds.front());
    ASSERT_TRUE(waitUntil([&] { return sentBy(kCallerId, "answer").size() == 2; }));
    EXPECT_EQ(sentBy(kHostId, "offer").size(), 2u);

    // The camera replaces the screen on the same sender.
    tmtest::await(host->localMedia().startMediaAndOffer(QStringLiteral("camera")));
    ASSERT_TRUE(host->localMedia().cameraStream().has_value());
    EXPECT_EQ(media.peer(hostPc())->senders.value("video"),
              host->localMedia().cameraStream()->tracks.front().trackId);

    // Hang-up clears the senders but the service keeps its screen capture.
    tmtest::await(host->hangup(QStringLiteral("yes")));
    EXPECT_EQ(host->localMedia().videoSenderTrack(), "");
    EXPECT_FALSE(host->localMedia().mediaStarted());
    EXPECT_FALSE(media.streams().front().stopped);

    // Stopping the service stops and forgets its captures.
    tmtest::await(host->hostService().stop());
    EXPECT_FALSE(host->hostService().serviceIsOpen());
    EXPECT_FALSE(host->localMedia().screenStream().has_value());
    EXPECT_FALSE(host->localMedia().cameraStream().has_value());
    for (const tmtest::FakeStream& stream : media.streams()) {
        EXPECT_TRUE(stream.stopped) << stream.id.toStdString();
    }
}

TEST_F(LocalMediaTest, AFailingScreenCaptureLeavesTheServiceOff) {
    media.failNext(app::media::method::getDisplayMedia, "no X11 display to capture");
    tmtest::await(host->hostService().start(app::HostService::Start::Force));
    ASSERT_TRUE(
        waitUntil([&] { return media.callCount(app::media::method::getDisplayMedia) == 1; }));
    tmtest::await(host->signalling()->sendSignedSignal("probe", Json::object()));
    EXPECT_FALSE(host->hostService().serviceIsOpen());
    // The status check also turns a service without its screen off.
    host->hostService().checkAutomaticStart();
    EXPECT_FALSE(host->hostService().serviceIsOpen());
}

TEST_F(LocalMediaTest, NoCameraMeansNoCameraStreamButStillAnOffer) {
    media.hasCamera = false;
    connectFully();
    tmtest::await(host->localMedia().startMediaAndOffer(QStringLiteral("camera")));
    EXPECT_FALSE(host->localMedia().cameraStream().has_value());
    EXPECT_EQ(host->localMedia().videoSenderTrack(), "");
    ASSERT_TRUE(waitUntil([&] { return sentBy(kHostId, "offer").size() == 2; }));
}

TEST_F(LocalMediaTest, TheMicrophoneTakesTheAudioSenderAndReallyStops) {
    connectFully();
    tmtest::await(caller->localMedia().startAudio());
    ASSERT_TRUE(caller->localMedia().microphoneStream().has_value());
    const QString micTrack = caller->localMedia().microphoneStream()->tracks.front().trackId;
    EXPECT_TRUE(caller->localMedia().microphoneOn());
    EXPECT_EQ(media.peer(callerPc())->senders.value("audio"), micTrack);
    // The session's audio sender was negotiated from the start: only the host ever offers.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sentBy(kCallerId, "offer").empty());

    tmtest::await(caller->localMedia().stopAudio());
    EXPECT_FALSE(caller->localMedia().microphoneOn());
    EXPECT_EQ(media.peer(callerPc())->senders.value("audio"), "");
    EXPECT_FALSE(caller->localMedia().microphoneStream().has_value());
    // Neither start nor stop made the controlling side create an offer of its own.
    EXPECT_TRUE(media.peer(callerPc())->offerConstraints.is_null());
    EXPECT_TRUE(media.streams().back().stopped);

    // Started again, it is stopped by the hang-up too.
    tmtest::await(caller->localMedia().startAudio());
    ASSERT_TRUE(caller->localMedia().microphoneStream().has_value());
    tmtest::await(caller->hangup(QStringLiteral("yes")));
    EXPECT_FALSE(caller->localMedia().microphoneStream().has_value());
    EXPECT_TRUE(media.streams().back().stopped);
    EXPECT_FALSE(caller->localMedia().microphoneOn());
}

// Whichever side ends the session, the cameras and microphones of both sides stop with it (no
// camera light stays on); the host service keeps its screen capture.
TEST_F(LocalMediaTest, HangupStopsTheCameraAndTheMicrophoneOfBothSides) {
    for (const bool hostEnds : {true, false}) {
        SCOPED_TRACE(hostEnds ? "the host hangs up" : "the caller hangs up");
        server->signalling().clearReceivedMessages();
        connectFully();
        for (SessionController* side : {host.get(), caller.get()}) {
            tmtest::await(side->localMedia().startMediaAndOffer(QStringLiteral("camera")));
            tmtest::await(side->localMedia().startAudio());
            ASSERT_TRUE(side->localMedia().cameraStream().has_value());
            ASSERT_TRUE(side->localMedia().microphoneStream().has_value());
        }
        SessionController& ending = hostEnds ? *host : *caller;
        SessionController& told = hostEnds ? *caller : *host;
        tmtest::await(ending.hangup());
        // The other side ends on the "bye".
        ASSERT_TRUE(waitUntil([&] { return told.peerConnection() == nullptr; }));
        for (SessionController* side : {host.get(), caller.get()}) {
            ASSERT_TRUE(waitUntil([&] {
                return !side->localMedia().cameraStream().has_value() &&
                       !side->localMedia().microphoneStream().has_value();
            }));
        }
        for (const tmtest::FakeStream& stream : media.streams()) {
            // Cameras and microphones stopped, the service's screen not.
            EXPECT_EQ(stream.stopped, stream.method == "getUserMedia") << stream.id.toStdString();
        }
        EXPECT_TRUE(host->localMedia().screenStream().has_value());
    }
}

// A camera asked for just before the hang-up opens after it: it is stopped at once.
TEST_F(LocalMediaTest, ACameraThatOpensAfterTheHangupIsStopped) {
    connectFully();
    const int opened = media.callCount(app::media::method::getUserMedia);
    host->localMedia().startMediaAndOffer(QStringLiteral("camera"));
    tmtest::await(host->hangup(QStringLiteral("yes")));
    ASSERT_TRUE(waitUntil([&] {
        return media.callCount(app::media::method::getUserMedia) == opened + 1 &&
               !media.streams().empty() && media.streams().back().method == "getUserMedia" &&
               media.streams().back().stopped;
    }));
    EXPECT_FALSE(host->localMedia().cameraStream().has_value());
}

}  // namespace
