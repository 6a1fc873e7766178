// One peer connection on webrtcbin, in its own pipeline: transceivers with their senders, data
// channels, offer and answer, candidates, and the receiving ends of remote tracks.
//
// Every method runs on the UI thread. webrtcbin's signals and promise answers arrive on its own
// threads and are queued to the UI thread through the bridge; once the connection is destroyed
// the bridge is closed, so nothing queued for it runs and no event names it any more.
#pragma once

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "plugins/media/data_channel.h"
#include "plugins/media/ice_servers.h"
#include "plugins/media/peer_liveness.h"
#include "plugins/media/remote_track_sink.h"
#include "plugins/media/rtp_sender.h"
#include "plugins/media/thread_bridge.h"

namespace mediaplugin {

class RemoteFrameHub;

class PeerConnection : public QObject {
    Q_OBJECT
public:
    // Sends an event of this connection; the payload gets the connection's ID here.
    using EventSink = std::function<void(const QString& event, const QVariantMap& payload)>;
    // The description ({sdp, type}) or, when it failed, the reason.
    using DescriptionDone =
        std::function<void(const QVariantMap& description, const QString& error)>;
    using Done = std::function<void(const QString& error)>;

    PeerConnection(QString id, EventSink sendEvent, RemoteFrameHub* frames,
                   QObject* parent = nullptr);
    ~PeerConnection() override;

    const QString& id() const { return id_; }
    bool isClosed() const { return closed_; }

    // Builds and starts the pipeline; the reason when it could not, else empty.
    QString start(const IceServerSettings& servers,
                  IceTransportPolicy policy = IceTransportPolicy::All);

    // Each answers the reason of a failure, or empty.
    QString addTransceiver(const QString& kind, const QString& direction);
    QString createDataChannel(const QString& label, const QVariantMap& options,
                              QString* dataChannelId);
    QString addCandidate(const QVariantMap& candidate);
    QString send(const QString& dataChannelId, const QVariantMap& arguments);
    // Starts the closing of one channel; its states follow as events on both sides.
    QString closeDataChannel(const QString& dataChannelId);
    // Feeds the transceiver's sender of the kind from the track (null: detaches it).
    QString setSenderTrack(const QString& kind, const QString& trackId,
                           std::shared_ptr<TrackFanOut> track, const VideoFormat& format);
    // Detaches the track from every sender it feeds (the capture stopped).
    void dropTrack(const QString& trackId);

    void createDescription(bool offer, DescriptionDone done);
    void setDescription(bool local, const QString& type, const QString& sdp, Done done);

    // Closes the data channels, stops the pipeline and reports "closed".
    void close();

private:
    struct HandlerData;
    static void onIceCandidate(GstElement*, guint mline, gchar* candidate, void* data);
    static void onConnectionState(GstElement* webrtc, GParamSpec*, void* data);
    static void onNegotiationNeeded(GstElement*, void* data);
    static void onRemoteDataChannel(GstElement*, GstWebRTCDataChannel* channel, void* data);
    static void onPadAdded(GstElement*, GstPad* pad, void* data);
    static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, void* data);

    void connectSignal(const char* signal, GCallback callback);
    void emitEvent(const QString& event, QVariantMap payload);
    void reportConnectionState(int state);
    // While connected: a peer silent on the transport for longer than the limit is gone.
    void checkPeerSilence();
    void reportCandidate(int mlineIndex, const QString& candidate);
    void addRemoteTrack(const RemoteTrack& track);
    void onRemoteFrame(const QString& trackId);
    // Gives the channel its ID (answered) and starts its events; a channel the peer opened is
    // announced first.
    QString adoptChannel(GstWebRTCDataChannel* channel, const std::shared_ptr<DataChannel>& wrapped,
                         bool openedByPeer);
    // Once a channel has reported "closed" nothing more can come of it: its wrapper (and with it
    // webrtcbin's channel) is let go, and only its ID is remembered.
    void forgetChannel(const QString& channelId);
    QString descriptionText(const char* property) const;
    void applyNegotiatedPayloadTypes();
    void stopPipeline();

    QString id_;
    EventSink sendEvent_;
    QPointer<RemoteFrameHub> frames_;
    std::shared_ptr<ThreadBridge> bridge_;
    std::shared_ptr<InboundWatch> inbound_;
    QTimer silenceCheck_;
    GstElement* pipeline_ = nullptr;
    GstElement* webrtc_ = nullptr;
    std::vector<gulong> handlers_;
    std::vector<std::unique_ptr<RtpSender>> senders_;
    std::map<QString, std::shared_ptr<DataChannel>> channels_;
    QHash<GstWebRTCDataChannel*, QString> channelIds_;
    QSet<QString> closedChannels_;
    QStringList remoteVideoTracks_;
    int nextChannel_ = 0;
    int reportedState_ = -1;
    // The largest message the channels may send: the smaller of the two sides' limits.
    qint64 sendableMessageSize_ = kReceivableMessageSize;
    bool remoteDescriptionSet_ = false;
    bool closed_ = false;
};

// "new", "connecting", ... for webrtcbin's connection states; empty else.
QString connectionStateName(int state);

}  // namespace mediaplugin
