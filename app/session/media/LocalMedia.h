// This device's capture streams and the two senders of the session's peer connection: the
// screen or the camera on the one video sender, the microphone on the one audio sender. The
// session gives it the current peer connection and negotiates again when it asks.
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/session/media/LocalStream.h"

namespace app {

class MediaClient;
class PeerConnection;

// The screen capture's size.
struct CaptureSize {
    int width = 640;
    int height = 370;
    // "640 x 370"
    QString text() const { return QStringLiteral("%1 x %2").arg(width).arg(height); }
};

// What local media asks of the session it serves.
struct LocalMediaSinks {
    // The session's peer connection (null between sessions).
    std::function<std::shared_ptr<PeerConnection>()> peerConnection;
    // A new offer after a change of the local media.
    std::function<QCoro::Task<>()> renegotiate;
    // Tells the peer this screen's size; false when it cannot be read.
    std::function<bool()> reportScreenSize;
};

class LocalMedia : public QObject {
    Q_OBJECT
public:
    LocalMedia(MediaClient& media, LocalMediaSinks sinks, QObject* parent = nullptr);

    // The screen of this device at the capture size and frame rate (an earlier one is stopped
    // first); yields whether there is a screen stream now.
    QCoro::Task<bool> startScreenStream();
    // The camera, when there is one; yields whether there is a camera stream now.
    QCoro::Task<bool> startCameraStream();
    // "screen": a screen stream unless one runs; "camera": the camera opened again.
    QCoro::Task<> checkStreamAlive(QString kind);
    // Sends this device's screen or camera to the peer and offers the new media.
    QCoro::Task<> startMediaAndOffer(QString kind);
    // The video sender sends the stream's video (the screen's or the camera's).
    QCoro::Task<> addOrReplaceVideoTracks(QString kind);
    // The microphone on the audio sender, and a new offer; the microphone stream is kept so
    // that stopAudio and the session's end can stop it.
    QCoro::Task<> startAudio();
    // Detaches the audio sender and stops the microphone.
    QCoro::Task<> stopAudio();
    // The menu's microphone entry: on when off, off when on.
    void toggleMicrophone();
    // Stops sending the screen; keepCapture (the host service runs on it) keeps the capture for
    // the next session, else it is released.
    QCoro::Task<> stopScreenShare(bool keepCapture);
    // Stops sending the camera and releases it.
    QCoro::Task<> stopCamera();
    QCoro::Task<> switchCamera();
    // Another capture size or frame rate; the screen share starts again with it.
    QCoro::Task<> applyVideoSize(QString size);
    QCoro::Task<> applyVideoFps(QString fps);
    // Stops and forgets the screen and camera captures.
    QCoro::Task<> releaseCaptures();

    // The session is ending: a camera or microphone still opening is stopped once it opens.
    void sessionEnding();
    // The session has ended: the senders are clear and its camera and microphone stop. The
    // screen capture stays (the host service runs on it).
    QCoro::Task<> releaseSessionMedia();

    const std::optional<LocalStream>& screenStream() const { return screenStream_; }
    const std::optional<LocalStream>& cameraStream() const { return cameraStream_; }
    const std::optional<LocalStream>& microphoneStream() const { return microphoneStream_; }
    // The tracks the two senders send ("" for none).
    const QString& videoSenderTrack() const { return videoSenderTrack_; }
    const QString& audioSenderTrack() const { return audioSenderTrack_; }
    // This side sends its screen or camera in the session.
    bool mediaStarted() const { return mediaStarted_; }
    bool microphoneOn() const { return microphoneOn_; }
    const CaptureSize& captureSize() const { return captureSize_; }
    const QString& videoFps() const { return videoFps_; }
    // Whether the video sender sends this stream's video.
    bool videoSenderSends(const std::optional<LocalStream>& stream) const;

private:
    // The video sender stops when it sends this stream's video.
    QCoro::Task<> detachVideoSenderFrom(const std::optional<LocalStream>& stream);
    QCoro::Task<> addOrReplaceTrack(LocalTrack track);
    // Restarts the screen capture with the current size and frame rate and offers it again.
    QCoro::Task<> restartScreenShare();
    // Stops a capture stream and forgets it.
    QCoro::Task<> releaseStream(std::optional<LocalStream>& stream);

    MediaClient& media_;
    LocalMediaSinks sinks_;
    std::optional<LocalStream> screenStream_;
    std::optional<LocalStream> cameraStream_;
    std::optional<LocalStream> microphoneStream_;
    QString videoSenderTrack_;
    QString audioSenderTrack_;
    bool mediaStarted_ = false;
    bool microphoneOn_ = false;
    CaptureSize captureSize_;
    QString videoFps_ = QStringLiteral("18");
    // Counts the ends of sessions, so that an open can tell the session ended while it waited.
    quint64 sessionsEnded_ = 0;
};

}  // namespace app
