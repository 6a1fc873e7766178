// switchCamera on the real plug-in: the cameras are test sources of one plain colour each, listed
// as a device monitor would list them, and the picture that reaches the peer tells which camera
// the track shows.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QVariantList>
#include <QVariantMap>

#include "plugins/media/media_channel.h"
#include "plugins/media/remote_frame_hub.h"
#include "tests/plugins/media/media_channel_fixture.h"
#include "tests/support/qt_wait.h"

namespace {

namespace method = app::media::method;
namespace event = app::media::event;

using mediatest::Event;
using mediatest::kConnectMs;

// A camera whose picture is one colour ("red", "green", "blue": videotestsrc patterns).
mediaplugin::CaptureDevice colourCamera(const QString& colour, int index) {
    return {QStringLiteral("Test camera (%1)").arg(colour),
            {QStringLiteral("/dev/test-video%1").arg(index)},
            [colour] {
                GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
                g_object_set(source, "is-live", TRUE, nullptr);
                gst_util_set_object_arg(G_OBJECT(source), "pattern", colour.toUtf8().constData());
                return source;
            }};
}

bool near(const QColor& c, const QColor& expected) {
    return std::abs(c.red() - expected.red()) < 50 && std::abs(c.green() - expected.green()) < 50 &&
           std::abs(c.blue() - expected.blue()) < 50;
}

class SwitchCameraTest : public mediatest::MediaChannelFixture {
protected:
    void useCameras(const QStringList& colours) {
        cameras_.clear();
        for (int i = 0; i < colours.size(); ++i) {
            cameras_.push_back(colourCamera(colours[i], i));
        }
    }

    // The video track of a small capture from the camera deviceId names (any when empty).
    QString cameraTrack(const QString& deviceId = {}, bool testSource = false) {
        QVariantMap arguments{{"video", true},
                              {"audio", false},
                              {"width", 160},
                              {"height", 120},
                              {"testSource", testSource}};
        if (!deviceId.isEmpty()) {
            arguments.insert("deviceId", deviceId);
        }
        return ok(method::getUserMedia, arguments)
            .value("tracks")
            .toList()
            .value(0)
            .toMap()
            .value("trackId")
            .toString();
    }

    QString switchError(const QString& trackId) {
        const telmora::MethodResult result = call(method::switchCamera, {{"trackId", trackId}});
        return result.ok() ? QString() : result.error().message;
    }

    // The remote video track on b, once it is announced, watched as a shown video watches it
    // (the receiver hands over no frames otherwise).
    QString remoteVideoTrack(const QString& b) {
        QString found;
        tmtest::waitUntil(
            [&] {
                for (const Event& e : eventsOf(b, event::track)) {
                    if (e.payload.value("kind") == "video") {
                        found = e.payload.value("trackId").toString();
                    }
                }
                return !found.isEmpty();
            },
            kConnectMs);
        if (!found.isEmpty()) {
            service_.frameHub()->watch(found);
        }
        return found;
    }

    bool remoteShows(const QString& remoteTrack, const QColor& colour) {
        return tmtest::waitUntil(
            [&] {
                const auto slot = service_.frameHub()->slot(remoteTrack);
                if (!slot || slot->frameCount() == 0) {
                    return false;
                }
                const QImage frame = slot->latest();
                return near(frame.pixelColor(frame.width() / 2, frame.height() / 2), colour);
            },
            kConnectMs);
    }
};

TEST_F(SwitchCameraTest, TrackMovesToTheNextCameraAndWrapsAround) {
    useCameras({"red", "green", "blue"});
    QString a;
    QString b;
    connectPair(&a, &b);
    // The second camera, named by its path: the switches go on from there.
    const QString track = cameraTrack("/dev/test-video1");
    ASSERT_FALSE(track.isEmpty());
    ok(method::setSenderTrack, {{"peerConnectionId", a}, {"kind", "video"}, {"trackId", track}});
    const QString remote = remoteVideoTrack(b);
    ASSERT_FALSE(remote.isEmpty());
    ASSERT_TRUE(remoteShows(remote, Qt::green));

    // The sender keeps its track: no new negotiation, only another picture.
    const std::size_t negotiations = eventsOf(a, event::renegotiationNeeded).size();
    for (const QColor colour : {QColor(Qt::blue), QColor(Qt::red), QColor(Qt::green)}) {
        ASSERT_EQ(switchError(track), QString());
        EXPECT_TRUE(remoteShows(remote, colour)) << colour.name().toStdString();
    }
    EXPECT_EQ(eventsOf(a, event::renegotiationNeeded).size(), negotiations);
}

TEST_F(SwitchCameraTest, RefusesWhatItCannotSwitch) {
    useCameras({"red"});
    const QString onlyCamera = cameraTrack();
    ASSERT_FALSE(onlyCamera.isEmpty());
    EXPECT_EQ(switchError(onlyCamera), "no other camera");

    const QVariantMap tone =
        ok(method::getUserMedia, {{"audio", true}, {"video", false}, {"testSource", true}});
    const QString audioTrack =
        tone.value("tracks").toList().value(0).toMap().value("trackId").toString();
    EXPECT_EQ(switchError(audioTrack), "no such camera track");
    EXPECT_EQ(switchError("track-404"), "no such camera track");
    EXPECT_EQ(switchError(QString()), "no such camera track");

    // A stopped stream's camera is gone too.
    const QVariantMap stream = ok(method::getUserMedia, {{"video", true}, {"audio", false}});
    const QString stopped =
        stream.value("tracks").toList().value(0).toMap().value("trackId").toString();
    ok(method::stopStream, {{"streamId", stream.value("streamId")}});
    EXPECT_EQ(switchError(stopped), "no such camera track");
}

TEST_F(SwitchCameraTest, GeneratedPictureMovesToTheFirstCamera) {
    const QString generated = cameraTrack({}, true);
    ASSERT_FALSE(generated.isEmpty());
    EXPECT_EQ(switchError(generated), "no other camera");

    useCameras({"red"});
    EXPECT_EQ(switchError(generated), QString());
    // The track shows that camera now, and there is no other.
    EXPECT_EQ(switchError(generated), "no other camera");
}

}  // namespace
