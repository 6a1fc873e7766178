// This device's capture streams and the two senders of the session's peer connection: the
// screen or the camera on the one video sender, the microphone on the one audio sender.
#include <QPointer>

#include "app/core/logging/AppLog.h"
#include "app/session/controller/SessionController.h"

namespace app {

QCoro::Task<bool> SessionController::startScreenStream() {
    QPointer<SessionController> self(this);
    co_await releaseStream(screenStream_);
    if (!self) {
        co_return false;
    }
    const int frameRate = panel_->videoFps().toInt() > 0 ? panel_->videoFps().toInt() : 18;
    LocalStreamResult opened = co_await media_.getDisplayMedia(
        panel_->captureSize().width, panel_->captureSize().height, frameRate);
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

QCoro::Task<bool> SessionController::startCameraStream() {
    AppLog::logger().debug("getLocalCameraStream");
    QPointer<SessionController> self(this);
    co_await releaseStream(cameraStream_);
    if (!self) {
        co_return false;
    }
    const quint64 hangupsBefore = hangups_;
    LocalStreamResult opened = co_await media_.getUserMedia(false, true);
    if (!self) {
        co_return false;
    }
    if (!opened.stream) {
        // A device without a camera has no camera stream; that is not an error of the session.
        AppLog::logger().debug("{}", opened.error.toStdString());
        co_return false;
    }
    cameraStream_ = std::move(opened.stream);
    if (hangups_ != hangupsBefore) {
        // The session ended while the camera was opening: it must not stay on without one.
        co_await releaseStream(cameraStream_);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> SessionController::releaseStream(std::optional<LocalStream>& stream) {
    if (!stream) {
        co_return;
    }
    const QString id = stream->streamId;
    stream.reset();
    const MediaReply stopped = co_await media_.stopStream(id);
    if (!stopped) {
        AppLog::logger().error("stopping a capture: {}", stopped.error.toStdString());
    }
}

QCoro::Task<> SessionController::checkStreamAlive(QString kind) {
    AppLog::logger().debug("checkStreamAlive");
    if (kind == QLatin1String("screen")) {
        if (!screenStream_) {
            co_await startScreenStream();
        }
        co_return;
    }
    co_await startCameraStream();
}

QCoro::Task<> SessionController::startMediaAndOffer(QString kind) {
    QPointer<SessionController> self(this);
    if (kind == QLatin1String("camera")) {
        AppLog::logger().debug("startCamera");
    }
    co_await checkStreamAlive(kind);
    if (!self) {
        co_return;
    }
    // The peer needs the screen's size to place its pointer; without it the share stops here.
    if (kind == QLatin1String("screen") && !sendScreenSize()) {
        co_return;
    }
    AppLog::logger().debug("_addOrReplaceVideoTracksByType");
    co_await addOrReplaceVideoTracks(kind);
    if (!self) {
        co_return;
    }
    co_await renegotiate();
    if (!self) {
        co_return;
    }
    mediaStarted_ = true;
    refresh();
}

QCoro::Task<> SessionController::renegotiate() {
    // Only the host offers, so the two sides never offer at once. The session's transceivers
    // send and receive both kinds from the first offer on, so the controlling side's tracks go
    // out on its senders without a new offer.
    if (callRole_ != CallRole::Called) {
        AppLog::logger().debug("_createOffer: the host negotiates");
        co_return;
    }
    AppLog::logger().debug("_createOffer");
    co_await sendOffer(currentSession_);
}

QCoro::Task<> SessionController::addOrReplaceVideoTracks(QString kind) {
    AppLog::logger().debug("_addOrReplaceVideoTracksByType func");
    const bool screen = kind == QLatin1String("screen");
    const std::optional<LocalStream>& stream = screen ? screenStream_ : cameraStream_;
    if (!stream) {
        AppLog::logger().debug(screen ? "本地桌面视频流为空" : "本地摄像头视频流为空");
        co_return;
    }
    QPointer<SessionController> self(this);
    for (const LocalTrack& track : stream->tracksOfKind(QStringLiteral("video"))) {
        co_await addOrReplaceTrack(track);
        if (!self) {
            co_return;
        }
    }
}

QCoro::Task<> SessionController::addOrReplaceTrack(LocalTrack track) {
    std::shared_ptr<PeerConnection> pc = peerConnection_;
    if (!pc) {
        AppLog::logger().debug("pc1 is null");
        co_return;
    }
    if (track.kind == QLatin1String("video")) {
        AppLog::logger().debug("==============add video track==============");
    }
    QPointer<SessionController> self(this);
    const MediaReply set = co_await pc->setSenderTrack(track.kind, track.trackId);
    if (!self) {
        co_return;
    }
    if (!set) {
        AppLog::logger().error("{} sender: {}", track.kind.toStdString(), set.error.toStdString());
        co_return;
    }
    (track.kind == QLatin1String("video") ? videoSenderTrack_ : audioSenderTrack_) = track.trackId;
    refresh();
}

QCoro::Task<> SessionController::startAudio() {
    AppLog::logger().debug("start audio");
    QPointer<SessionController> self(this);
    co_await releaseStream(microphoneStream_);
    if (!self) {
        co_return;
    }
    const quint64 hangupsBefore = hangups_;
    LocalStreamResult opened = co_await media_.getUserMedia(true, false);
    if (!self) {
        co_return;
    }
    if (!opened.stream) {
        AppLog::logger().error("microphone: {}", opened.error.toStdString());
        co_return;
    }
    microphoneStream_ = std::move(opened.stream);
    if (hangups_ != hangupsBefore) {
        // The session ended while the microphone was opening.
        co_await releaseStream(microphoneStream_);
        co_return;
    }
    for (const LocalTrack& track : microphoneStream_->tracksOfKind(QStringLiteral("audio"))) {
        co_await addOrReplaceTrack(track);
        if (!self) {
            co_return;
        }
    }
    co_await renegotiate();
    if (!self) {
        co_return;
    }
    microphoneOn_ = true;
    refresh();
}

QCoro::Task<> SessionController::stopAudio() {
    AppLog::logger().debug("stop audio");
    QPointer<SessionController> self(this);
    if (std::shared_ptr<PeerConnection> pc = peerConnection_; pc && !audioSenderTrack_.isEmpty()) {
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
    refresh();
}

void SessionController::toggleMicrophone() {
    if (microphoneOn_) {
        stopAudio();
    } else {
        startAudio();
    }
    microphoneOn_ = !microphoneOn_;
    refresh();
}

}  // namespace app
