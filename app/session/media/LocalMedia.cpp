/*
 * Opens the screen, camera and microphone captures, puts their tracks on the peer connection's
 * senders and has the session renegotiate. Sharing runs in a fixed order: make sure a stream
 * exists, set its tracks, then make the offer; stopping detaches the sender before it releases the
 * capture. The methods are coroutines and this object can be destroyed during a wait, so a
 * QPointer to it is tested after a co_await before members are used again. Screen and camera share
 * one video sender, and videoSenderTrack_ tells whose track it carries. sessionsEnded_ lets a
 * capture that opens late notice that its session is over.
 */
#include "app/session/media/LocalMedia.h"

#include <QPointer>

#include "app/core/logging/AppLog.h"
#include "app/session/host/HostInputRules.h"
#include "app/session/media/MediaClient.h"
#include "app/session/media/PeerConnection.h"

namespace app {

namespace {

// The first video track of a capture stream.
std::optional<QString> firstVideoTrack(const std::optional<LocalStream>& stream) {
    // No stream and a stream without video tracks give the same empty result, so callers need a
    // single test.
    if (!stream) {
        return std::nullopt;
    }
    const std::vector<LocalTrack> tracks = stream->tracksOfKind(QStringLiteral("video"));
    if (tracks.empty()) {
        return std::nullopt;
    }
    return tracks.front().trackId;
}

}  // namespace

// The media client is held by reference and must outlive this object.
LocalMedia::LocalMedia(MediaClient& media, LocalMediaSinks sinks, QObject* parent)
    : QObject(parent), media_(media), sinks_(std::move(sinks)) {}

QCoro::Task<bool> LocalMedia::startScreenStream() {
    QPointer<LocalMedia> self(this);
    // The old capture is given up before the new one opens, so if opening fails there is no screen
    // stream at all.
    co_await releaseStream(screenStream_);
    if (!self) {
        co_return false;
    }
    // Text that is no positive number falls back to 18: "25" gives 25, while an empty text
    // converts to 0 and gives 18.
    const int frameRate = videoFps_.toInt() > 0 ? videoFps_.toInt() : 18;
    LocalStreamResult opened =
        co_await media_.getDisplayMedia(captureSize_.width, captureSize_.height, frameRate);
    if (!self) {
        co_return false;
    }
    if (!opened.stream) {
        AppLog::logger().error("screen capture: {}", opened.error.toStdString());
        co_return false;
    }
    screenStream_ = std::move(opened.stream);
    co_return true;
}

QCoro::Task<bool> LocalMedia::startCameraStream() {
    AppLog::logger().debug("getLocalCameraStream");
    QPointer<LocalMedia> self(this);
    co_await releaseStream(cameraStream_);
    if (!self) {
        co_return false;
    }
    // Taken before the wait so it can be compared afterwards: if the count was 3 and
    // sessionEnding() ran meanwhile, it is now 4 and the new stream is released.
    const quint64 endsBefore = sessionsEnded_;
    LocalStreamResult opened = co_await media_.getUserMedia(false, true);
    if (!self) {
        co_return false;
    }
    if (!opened.stream) {
        // A device without a camera has no camera stream; that is not an error of the session.
        AppLog::logger().debug("{}", opened.error.toStdString());
        co_return false;
    }
    // Stored in the member first because releaseStream works on the member and empties it.
    cameraStream_ = std::move(opened.stream);
    if (sessionsEnded_ != endsBefore) {
        // The session ended while the camera was opening: it must not stay on without one.
        co_await releaseStream(cameraStream_);
        co_return false;
    }
    co_return true;
}

// The argument is a reference to a member, so it must not be used after the wait, when this object
// may be gone.
QCoro::Task<> LocalMedia::releaseStream(std::optional<LocalStream>& stream) {
    if (!stream) {
        co_return;
    }
    // The id is copied and the member emptied before the wait. A second release in the meantime
    // then finds nothing to stop, and a new stream stored there is not wiped when this call
    // resumes. A failed stop is logged, and the stream counts as gone all the same.
    const QString id = stream->streamId;
    stream.reset();
    const MediaReply stopped = co_await media_.stopStream(id);
    if (!stopped) {
        AppLog::logger().error("stopping a capture: {}", stopped.error.toStdString());
    }
}

// Stops the screen and the camera; the microphone is left running.
QCoro::Task<> LocalMedia::releaseCaptures() {
    QPointer<LocalMedia> self(this);
    co_await releaseStream(screenStream_);
    if (!self) {
        co_return;
    }
    co_await releaseStream(cameraStream_);
}

// An existing screen capture is reused, while any other kind opens the camera afresh. The kind is
// taken by value so that it outlives the caller's string across the wait.
QCoro::Task<> LocalMedia::checkStreamAlive(QString kind) {
    AppLog::logger().debug("checkStreamAlive");
    if (kind == QLatin1String("screen")) {
        if (!screenStream_) {
            co_await startScreenStream();
        }
        co_return;
    }
    co_await startCameraStream();
}

QCoro::Task<> LocalMedia::startMediaAndOffer(QString kind) {
    QPointer<LocalMedia> self(this);
    if (kind == QLatin1String("camera")) {
        AppLog::logger().debug("startCamera");
    }
    co_await checkStreamAlive(kind);
    if (!self) {
        co_return;
    }
    // The peer needs the screen's size to place its pointer; without it the share stops here.
    if (kind == QLatin1String("screen") && !sinks_.reportScreenSize()) {
        co_return;
    }
    AppLog::logger().debug("_addOrReplaceVideoTracksByType");
    co_await addOrReplaceVideoTracks(kind);
    if (!self) {
        co_return;
    }
    // Comes after the tracks are set, so that the offer is made with them in place.
    co_await sinks_.renegotiate();
    if (!self) {
        co_return;
    }
    // Set at the very end: a share that stopped early for lack of a screen size does not count as
    // started.
    mediaStarted_ = true;
}

// Sets the video tracks one after another, each waiting for the one before. With no stream there
// is nothing to set and the senders stay as they were.
QCoro::Task<> LocalMedia::addOrReplaceVideoTracks(QString kind) {
    AppLog::logger().debug("_addOrReplaceVideoTracksByType func");
    const bool screen = kind == QLatin1String("screen");
    const std::optional<LocalStream>& stream = screen ? screenStream_ : cameraStream_;
    if (!stream) {
        AppLog::logger().debug(screen ? "本地桌面视频流为空" : "本地摄像头视频流为空");
        co_return;
    }
    QPointer<LocalMedia> self(this);
    for (const LocalTrack& track : stream->tracksOfKind(QStringLiteral("video"))) {
        co_await addOrReplaceTrack(track);
        if (!self) {
            co_return;
        }
    }
}

QCoro::Task<> LocalMedia::addOrReplaceTrack(LocalTrack track) {
    // The shared pointer keeps the connection alive during the wait, even if the session drops its
    // own.
    std::shared_ptr<PeerConnection> pc = sinks_.peerConnection();
    if (!pc) {
        AppLog::logger().debug("pc1 is null");
        co_return;
    }
    if (track.kind == QLatin1String("video")) {
        AppLog::logger().debug("==============add video track==============");
    }
    QPointer<LocalMedia> self(this);
    const MediaReply set = co_await pc->setSenderTrack(track.kind, track.trackId);
    if (!self) {
        co_return;
    }
    // On failure the remembered sender track keeps its old id; it is replaced only once the
    // connection has accepted the new track.
    if (!set) {
        AppLog::logger().error("{} sender: {}", track.kind.toStdString(), set.error.toStdString());
        co_return;
    }
    (track.kind == QLatin1String("video") ? videoSenderTrack_ : audioSenderTrack_) = track.trackId;
}

// Follows the camera's pattern of release, open and session check, then sets the audio tracks and
// renegotiates by itself, as startMediaAndOffer does for video.
QCoro::Task<> LocalMedia::startAudio() {
    AppLog::logger().debug("start audio");
    QPointer<LocalMedia> self(this);
    co_await releaseStream(microphoneStream_);
    if (!self) {
        co_return;
    }
    const quint64 endsBefore = sessionsEnded_;
    LocalStreamResult opened = co_await media_.getUserMedia(true, false);
    if (!self) {
        co_return;
    }
    if (!opened.stream) {
        AppLog::logger().error("microphone: {}", opened.error.toStdString());
        co_return;
    }
    microphoneStream_ = std::move(opened.stream);
    if (sessionsEnded_ != endsBefore) {
        // The session ended while the microphone was opening.
        co_await releaseStream(microphoneStream_);
        co_return;
    }
    // No wait lies between storing the stream and reaching this loop, so the optional still holds
    // a value here.
    for (const LocalTrack& track : microphoneStream_->tracksOfKind(QStringLiteral("audio"))) {
        co_await addOrReplaceTrack(track);
        if (!self) {
            co_return;
        }
    }
    co_await sinks_.renegotiate();
    if (!self) {
        co_return;
    }
    microphoneOn_ = true;
}

// Takes the track off the sender first, then stops the capture. Without a connection or a
// remembered audio track the first step is skipped, and if it fails the microphone is stopped
// anyway.
QCoro::Task<> LocalMedia::stopAudio() {
    AppLog::logger().debug("stop audio");
    QPointer<LocalMedia> self(this);
    if (std::shared_ptr<PeerConnection> pc = sinks_.peerConnection();
        pc && !audioSenderTrack_.isEmpty()) {
        const MediaReply detached =
            co_await pc->setSenderTrack(QStringLiteral("audio"), std::nullopt);
        if (!self) {
            co_return;
        }
        if (!detached) {
            AppLog::logger().debug("{}", detached.error.toStdString());
        }
    }
    co_await releaseStream(microphoneStream_);
    if (!self) {
        co_return;
    }
    microphoneOn_ = false;
    audioSenderTrack_.clear();
}

void LocalMedia::toggleMicrophone() {
    if (microphoneOn_) {
        stopAudio();
    } else {
        startAudio();
    }
    microphoneOn_ = !microphoneOn_;
}

// With keepCapture the sender is emptied but screenStream_ stays, so a later share finds it in
// checkStreamAlive and does not open the screen again.
QCoro::Task<> LocalMedia::stopScreenShare(bool keepCapture) {
    AppLog::logger().debug("stop stopScreen");
    QPointer<LocalMedia> self(this);
    // Must come before the release: the detach compares the stream's track with the sender's, and
    // a released stream has no track left to compare.
    co_await detachVideoSenderFrom(screenStream_);
    if (!self) {
        co_return;
    }
    if (!keepCapture) {
        co_await releaseStream(screenStream_);
    }
}

QCoro::Task<> LocalMedia::stopCamera() {
    QPointer<LocalMedia> self(this);
    co_await detachVideoSenderFrom(cameraStream_);
    if (!self) {
        co_return;
    }
    co_await releaseStream(cameraStream_);
}

// Tells whether the shared video sender carries this stream. If the camera has replaced the screen
// there, videoSenderTrack_ holds the camera's track id, so stopping the screen share leaves the
// camera's picture running.
bool LocalMedia::videoSenderSends(const std::optional<LocalStream>& stream) const {
    const std::optional<QString> track = firstVideoTrack(stream);
    return track && *track == videoSenderTrack_;
}

QCoro::Task<> LocalMedia::detachVideoSenderFrom(const std::optional<LocalStream>& stream) {
    std::shared_ptr<PeerConnection> pc = sinks_.peerConnection();
    if (!videoSenderSends(stream) || !pc) {
        co_return;
    }
    QPointer<LocalMedia> self(this);
    // An empty track takes the current one off the sender. The stream reference is not used after
    // this wait.
    const MediaReply detached = co_await pc->setSenderTrack(QStringLiteral("video"), std::nullopt);
    if (!self) {
        co_return;
    }
    if (!detached) {
        AppLog::logger().error("stopping the video sender: {}", detached.error.toStdString());
    }
    videoSenderTrack_.clear();
}

// Works on the open camera track by its id; cameraStream_ and videoSenderTrack_ are not changed,
// and no renegotiation follows.
QCoro::Task<> LocalMedia::switchCamera() {
    const std::optional<QString> trackId = firstVideoTrack(cameraStream_);
    if (!trackId) {
        AppLog::logger().error("Stream is not initialized");
        co_return;
    }
    const MediaReply switched = co_await media_.switchCamera(*trackId);
    if (!switched) {
        AppLog::logger().error("switching the camera: {}", switched.error.toStdString());
    }
}

// A size that cannot be parsed changes nothing. A valid one is stored before the restart, because
// startScreenStream reads it from captureSize_.
QCoro::Task<> LocalMedia::applyVideoSize(QString size) {
    const std::optional<QSize> parsed = parseVideoSize(size);
    if (!parsed) {
        AppLog::logger().debug("setVideoSize refused: {}", size.toStdString());
        co_return;
    }
    captureSize_ = CaptureSize{parsed->width(), parsed->height()};
    AppLog::logger().debug("selectVideoSize");
    co_await restartScreenShare();
}

QCoro::Task<> LocalMedia::applyVideoFps(QString fps) {
    if (!parseVideoFps(fps)) {
        AppLog::logger().debug("setVideoFPS refused: {}", fps.toStdString());
        co_return;
    }
    // Kept as text; startScreenStream turns it into a number when it opens the capture.
    videoFps_ = fps.trimmed();
    co_await restartScreenShare();
}

QCoro::Task<> LocalMedia::restartScreenShare() {
    QPointer<LocalMedia> self(this);
    // Opened explicitly because startMediaAndOffer would keep an existing capture with the old
    // size and rate. It then finds the new stream and reuses it; if opening failed here, it tries
    // once more.
    co_await startScreenStream();
    if (!self) {
        co_return;
    }
    co_await startMediaAndOffer(QStringLiteral("screen"));
}

// Does not wait or release anything, so it can mark the end at once. Call it before
// releaseSessionMedia: a capture still opening is not in its member yet and is caught by this
// count alone. A count needs no reset for the next session, as a flag would.
void LocalMedia::sessionEnding() {
    ++sessionsEnded_;
}

// The screen capture is not touched here; releaseCaptures and stopScreenShare are the ways to stop
// it. The sender ids are cleared before the first wait, so no later detach matches a track of the
// ended session.
QCoro::Task<> LocalMedia::releaseSessionMedia() {
    videoSenderTrack_.clear();
    audioSenderTrack_.clear();
    // The microphone and the camera belong to the session: they stop with it, so that no
    // capture (and no camera light) stays on after it.
    QPointer<LocalMedia> self(this);
    co_await releaseStream(microphoneStream_);
    if (!self) {
        co_return;
    }
    co_await releaseStream(cameraStream_);
    if (!self) {
        co_return;
    }
    mediaStarted_ = false;
    microphoneOn_ = false;
}

}  // namespace app
