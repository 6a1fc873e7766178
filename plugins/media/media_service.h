// The media channel ("telmora/media", methods and events in media_channel.h) on
// a messenger: dispatches the calls to the peer connections and local streams it owns and sends
// their events. Lives on the UI thread; every answer and event is given there.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <future>
#include <map>
#include <memory>

#include "plugins/media/capture_devices.h"
#include "plugins/media/remote_frame_hub.h"
#include "telmora/messenger.h"

class QQmlEngine;

namespace mediaplugin {

class CaptureTrack;
class MediaStream;
class PeerConnection;

class MediaService : public QObject {
    Q_OBJECT
public:
    // The frame hub of the remote video items goes into the QML engine when there is one (the
    // items find it there); otherwise the service keeps it. Cameras and microphones come from
    // devices, GStreamer's device monitor when it is empty.
    MediaService(telmora::Messenger* messenger, QQmlEngine* qmlEngine, QObject* parent = nullptr,
                 DeviceLister devices = {});
    ~MediaService() override;

    RemoteFrameHub* frameHub() const { return frames_; }
    // GStreamer starts on a worker after a window's first frame, so the window draws first and
    // stays live while a first run rebuilds the plug-in registry (most of a second). Every
    // GStreamer use goes through a call, and a call starts GStreamer itself or waits for that
    // worker: gst_init holds a lock while it works.
    static void startGStreamer();

    // The connection with this ID, or null (UI thread; it may go with the next call).
    PeerConnection* peerConnection(const QString& id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = void (MediaService::*)(const telmora::MethodCall&, const telmora::Reply&);

    void handle(const telmora::MethodCall& call, const telmora::Reply& reply);
    // The connection a call names, or null after answering the error.
    PeerConnection* connectionOf(const telmora::MethodCall& call, const telmora::Reply& reply);
    static void answer(const telmora::Reply& reply, const QString& error, QVariant value = {});

    void createPeerConnection(const telmora::MethodCall& call, const telmora::Reply& reply);
    void addTransceiver(const telmora::MethodCall& call, const telmora::Reply& reply);
    void createDataChannel(const telmora::MethodCall& call, const telmora::Reply& reply);
    void createOffer(const telmora::MethodCall& call, const telmora::Reply& reply);
    void createAnswer(const telmora::MethodCall& call, const telmora::Reply& reply);
    void setLocalDescription(const telmora::MethodCall& call, const telmora::Reply& reply);
    void setRemoteDescription(const telmora::MethodCall& call, const telmora::Reply& reply);
    void addCandidate(const telmora::MethodCall& call, const telmora::Reply& reply);
    void dataChannelSend(const telmora::MethodCall& call, const telmora::Reply& reply);
    void closeDataChannel(const telmora::MethodCall& call, const telmora::Reply& reply);
    void closePeerConnection(const telmora::MethodCall& call, const telmora::Reply& reply);
    void disposePeerConnection(const telmora::MethodCall& call, const telmora::Reply& reply);
    void getDisplayMedia(const telmora::MethodCall& call, const telmora::Reply& reply);
    void getUserMedia(const telmora::MethodCall& call, const telmora::Reply& reply);
    void stopStream(const telmora::MethodCall& call, const telmora::Reply& reply);
    void setSenderTrack(const telmora::MethodCall& call, const telmora::Reply& reply);
    void switchCamera(const telmora::MethodCall& call, const telmora::Reply& reply);

    void createDescription(const telmora::MethodCall& call, const telmora::Reply& reply,
                           bool offer);
    void setDescription(const telmora::MethodCall& call, const telmora::Reply& reply, bool local);
    void keepStream(std::unique_ptr<MediaStream> stream, const telmora::Reply& reply);
    CaptureTrack* findTrack(const QString& trackId) const;

    std::future<void> gstreamerStarting_;  // waited for when the service goes
    QPointer<telmora::Messenger> messenger_;
    QPointer<RemoteFrameHub> frames_;
    DeviceLister devices_;
    std::map<QString, PeerConnection*> connections_;  // children of the service
    std::map<QString, std::unique_ptr<MediaStream>> streams_;
    int nextConnection_ = 1;
    int nextStream_ = 1;
    int nextTrack_ = 1;
};

}  // namespace mediaplugin
