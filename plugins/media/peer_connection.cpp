/*
 * Runs one WebRTC connection as a GStreamer pipeline around a webrtcbin element and turns its
 * signals into events for the app. Calls come in on the UI thread and go to webrtcbin; its answers
 * and signals arrive on GStreamer's threads, which copy what they need and post the rest through
 * the shared ThreadBridge to the UI thread, where the connection's members are used. start() has
 * to come first, because it makes the elements the other calls work on. close() stops the pipeline
 * but leaves the object in place, so that later calls are answered with an error.
 */
#include "plugins/media/peer_connection.h"

#include <gst/sdp/sdp.h>

#include <QDebug>

#include "plugins/media/media_channel.h"
#include "plugins/media/remote_frame_hub.h"
#include "plugins/media/sdp_utils.h"

namespace mediaplugin {

namespace {

// A small receive jitter buffer: remote control wants the newest picture, not a smooth one.
constexpr guint kJitterLatencyMs = 10;

// How often a connected peer's silence is looked at: well inside the margin above the limit.
constexpr std::chrono::milliseconds kSilenceCheckInterval{1000};

const QString kClosed = QStringLiteral("the peer connection is closed");
// For a channel that did exist and has closed; an ID that was never handed out gets "no such data
// channel" instead.
const QString kChannelClosed = QStringLiteral("the data channel is closed");

// The match is exact, case included. Other text gives nullopt, which setDescription() answers as
// an error before it parses the SDP.
std::optional<GstWebRTCSDPType> sdpTypeFromText(const QString& type) {
    if (type == QLatin1String("offer")) {
        return GST_WEBRTC_SDP_TYPE_OFFER;
    }
    if (type == QLatin1String("answer")) {
        return GST_WEBRTC_SDP_TYPE_ANSWER;
    }
    if (type == QLatin1String("pranswer")) {
        return GST_WEBRTC_SDP_TYPE_PRANSWER;
    }
    if (type == QLatin1String("rollback")) {
        return GST_WEBRTC_SDP_TYPE_ROLLBACK;
    }
    return std::nullopt;
}

// An empty direction counts as "sendrecv", the default of the WebRTC API. Unknown text gives
// nullopt, so a misspelt direction becomes an error and not a two-way transceiver.
std::optional<GstWebRTCRTPTransceiverDirection> directionFromText(const QString& direction) {
    if (direction.isEmpty() || direction == QLatin1String("sendrecv")) {
        return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV;
    }
    if (direction == QLatin1String("sendonly")) {
        return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY;
    }
    if (direction == QLatin1String("recvonly")) {
        return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY;
    }
    if (direction == QLatin1String("inactive")) {
        return GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE;
    }
    return std::nullopt;
}

// The text of a promise's GError answer, or empty.
QString promiseError(const GstStructure* reply) {
    if (!reply || !gst_structure_has_field(reply, "error")) {
        return {};
    }
    // gst_structure_get hands out a copy of the GError, which is why it is freed here while the
    // reply stays with its promise.
    GError* error = nullptr;
    gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    // The field can be there without a GError in it. The fallback text keeps the result from being
    // empty, which the callers would read as success.
    const QString text =
        error ? QString::fromUtf8(error->message) : QStringLiteral("webrtcbin refused");
    g_clear_error(&error);
    return text;
}

// A promise's answer carried to the UI thread: the callback runs on webrtcbin's thread and reads
// everything it needs before the promise goes.
struct PromiseData {
    // Keeps the bridge alive as long as the promise, even when the connection is deleted before
    // webrtcbin answers.
    std::shared_ptr<ThreadBridge> bridge;
    std::function<void(GstPromise*)> onReply;  // webrtcbin's thread
};

// Called when the promise leaves its pending state, which includes being interrupted or expired.
// The callbacks therefore look at the result before they read a reply.
void onPromise(GstPromise* promise, void* data) {
    static_cast<PromiseData*>(data)->onReply(promise);
}

// The promise's destroy notify: the callback and what it captured go with the last reference to
// the promise.
void releasePromiseData(void* data) {
    delete static_cast<PromiseData*>(data);
}

// The caller gets one reference and drops it after passing the promise to webrtcbin. The
// PromiseData belongs to the promise from here on.
GstPromise* newPromise(std::shared_ptr<ThreadBridge> bridge,
                       std::function<void(GstPromise*)> onReply) {
    return gst_promise_new_with_change_func(
        onPromise, new PromiseData{std::move(bridge), std::move(onReply)}, releasePromiseData);
}

}  // namespace

// The user data of the signal and bus callbacks. Each registration gets an object of its own,
// freed by the destroy notify when that registration ends, so none is shared between two handlers.
// The pipeline pointer holds no reference.
struct PeerConnection::HandlerData {
    std::shared_ptr<ThreadBridge> bridge;
    PeerConnection* connection;  // touched only in work the bridge runs on the UI thread
    QString id;                  // immutable copies for the streaming threads
    GstElement* pipeline;
};

// The names are those of the browser's connection states. A number outside the enum gives an empty
// text, and reportConnectionState() then reports nothing.
QString connectionStateName(int state) {
    switch (state) {
        case GST_WEBRTC_PEER_CONNECTION_STATE_NEW:
            return QStringLiteral("new");
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING:
            return QStringLiteral("connecting");
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
            return QStringLiteral("connected");
        case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
            return QStringLiteral("disconnected");
        case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED:
            return QStringLiteral("failed");
        case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED:
            return QStringLiteral("closed");
        default:
            return {};
    }
}

// Makes no GStreamer object: that is left to start(), which can return an error. The timer is only
// set up here and runs while the reported state is "connected".
PeerConnection::PeerConnection(QString id, EventSink sendEvent, RemoteFrameHub* frames,
                               QObject* parent)
    : QObject(parent),
      id_(std::move(id)),
      sendEvent_(std::move(sendEvent)),
      frames_(frames),
      bridge_(ThreadBridge::create(this)) {
    silenceCheck_.setInterval(kSilenceCheckInterval);
    connect(&silenceCheck_, &QTimer::timeout, this, &PeerConnection::checkPeerSilence);
}

// The bridge closes first, because the work that GStreamer's threads post holds a bare pointer to
// this object. The pipeline stops before the tracks leave the hub, so nothing feeds them any more
// by then. Unlike close(), this sends no "closed" event.
PeerConnection::~PeerConnection() {
    // Nothing queued for this connection runs from here on.
    bridge_->close();
    stopPipeline();
    if (frames_) {
        for (const QString& trackId : std::as_const(remoteVideoTracks_)) {
            frames_->removeTrack(trackId);
        }
    }
    if (pipeline_) {
        gst_object_unref(pipeline_);
    }
}

// Runs in close() and once more in the destructor. The second run finds webrtc_ null and the
// containers empty; pipeline_ stays set, because its reference is dropped in the destructor.
void PeerConnection::stopPipeline() {
    if (!pipeline_) {
        return;
    }
    if (webrtc_) {
        // Disconnected before the state change, so that shutting down raises no signals of its own
        // here. Disconnecting also frees the handler's HandlerData.
        for (gulong handler : handlers_) {
            g_signal_handler_disconnect(webrtc_, handler);
        }
        handlers_.clear();
    }
    // Senders first: their tracks stop feeding this pipeline.
    senders_.clear();
    channels_.clear();
    channelIds_.clear();
    // The change to NULL ends the streaming threads before it returns. The sync handler goes after
    // it, so errors posted during the shutdown still reach the log; removing it frees its
    // HandlerData.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    if (GstBus* bus = gst_element_get_bus(pipeline_)) {
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
    }
    // The pipeline owns the element, so there is nothing to release. With the pointer null,
    // descriptionText() answers with an empty text after a close.
    webrtc_ = nullptr;
}

// Returns an error text, empty on success, like the other calls that return a QString here. The
// properties and servers are set first, then the signals are connected, and the pipeline plays
// last.
QString PeerConnection::start(const IceServerSettings& servers, IceTransportPolicy policy) {
    pipeline_ = gst_pipeline_new(id_.toUtf8().constData());
    webrtc_ = gst_element_factory_make("webrtcbin", "webrtc");
    if (!pipeline_ || !webrtc_) {
        return QStringLiteral("webrtcbin is not installed");
    }
    // A new pipeline has a floating reference; sinking it gives this object the one the destructor
    // drops. webrtc_ needs none, since the bin takes over its floating reference below.
    gst_object_ref_sink(pipeline_);
    inbound_ = InboundWatch::attach(pipeline_);
    gst_bin_add(GST_BIN(pipeline_), webrtc_);
    // With max-bundle all media and the data channels share one transport, so a single ICE and
    // DTLS session serves the whole connection.
    g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency",
                 kJitterLatencyMs, nullptr);
    // Set before anything gathers: with "relay" the ICE agent announces and pairs only the
    // candidates of its TURN allocations.
    g_object_set(webrtc_, "ice-transport-policy",
                 policy == IceTransportPolicy::Relay ? GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY
                                                     : GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL,
                 nullptr);
    if (!servers.stunServer.isEmpty()) {
        g_object_set(webrtc_, "stun-server", servers.stunServer.toUtf8().constData(), nullptr);
    }
    for (const QString& turn : servers.turnServers) {
        gboolean added = FALSE;
        g_signal_emit_by_name(webrtc_, "add-turn-server", turn.toUtf8().constData(), &added);
        // A refused server does not fail the start; the others are still tried. The URI stays out
        // of the log because it can carry the user name and password.
        if (!added) {
            qWarning("media: webrtcbin refused a TURN server");
        }
    }
    // The signals are connected before the pipeline plays, so that no early state change,
    // candidate or pad is missed.
    connectSignal("on-ice-candidate", G_CALLBACK(&PeerConnection::onIceCandidate));
    connectSignal("notify::connection-state", G_CALLBACK(&PeerConnection::onConnectionState));
    connectSignal("on-negotiation-needed", G_CALLBACK(&PeerConnection::onNegotiationNeeded));
    connectSignal("on-data-channel", G_CALLBACK(&PeerConnection::onRemoteDataChannel));
    connectSignal("pad-added", G_CALLBACK(&PeerConnection::onPadAdded));
    GstBus* bus = gst_element_get_bus(pipeline_);
    // A sync handler runs on the thread that posts the message, so the bus needs no main loop to
    // read it.
    gst_bus_set_sync_handler(bus, &PeerConnection::onBusMessage,
                             new HandlerData{bridge_, this, id_, pipeline_},
                             [](void* data) { delete static_cast<HandlerData*>(data); });
    gst_object_unref(bus);
    // Only an outright failure counts: a change that completes asynchronously is not an error.
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        return QStringLiteral("the peer connection's pipeline does not start");
    }
    return {};
}

// The handler's ID is kept for stopPipeline(), which disconnects it; GLib then deletes the
// HandlerData through the closure's notify.
void PeerConnection::connectSignal(const char* signal, GCallback callback) {
    handlers_.push_back(g_signal_connect_data(
        webrtc_, signal, callback, new HandlerData{bridge_, this, id_, pipeline_},
        [](void* data, GClosure*) { delete static_cast<HandlerData*>(data); }, GConnectFlags(0)));
}

// Adds the connection's ID to the payload, since one messenger carries the events of several
// connections. A value already under that key would be replaced.
void PeerConnection::emitEvent(const QString& event, QVariantMap payload) {
    payload.insert(QStringLiteral("peerConnectionId"), id_);
    if (sendEvent_) {
        sendEvent_(event, payload);
    }
}

// The direction picks one of two paths. "recvonly" and "inactive" get a bare webrtcbin
// transceiver; "sendrecv" and "sendonly" get an RtpSender, which setSenderTrack() can fill later.
// For example, "video" with an empty direction parses as "sendrecv" and ends up in senders_.
QString PeerConnection::addTransceiver(const QString& kind, const QString& direction) {
    if (closed_) {
        return kClosed;
    }
    if (kind != QLatin1String("audio") && kind != QLatin1String("video")) {
        return QStringLiteral("unknown transceiver kind \"%1\"").arg(kind);
    }
    const auto parsedDirection = directionFromText(direction);
    if (!parsedDirection) {
        return QStringLiteral("unknown direction \"%1\"").arg(direction);
    }
    const bool sends = *parsedDirection == GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV ||
                       *parsedDirection == GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY;
    if (!sends) {
        // Nothing to send: a transceiver without a sender branch.
        GstCaps* caps = gst_caps_from_string(transceiverCaps(kind, kind == QLatin1String("video")
                                                                       ? kVideoPayloadType
                                                                       : kAudioPayloadType)
                                                 .toUtf8()
                                                 .constData());
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        g_signal_emit_by_name(webrtc_, "add-transceiver", *parsedDirection, caps, &transceiver);
        gst_caps_unref(caps);
        if (!transceiver) {
            return QStringLiteral("webrtcbin made no %1 transceiver").arg(kind);
        }
        // The signal hands over a reference of its own; webrtcbin keeps the transceiver alive with
        // another.
        gst_object_unref(transceiver);
        return {};
    }
    QString error;
    std::unique_ptr<RtpSender> sender = RtpSender::create(pipeline_, webrtc_, kind, &error);
    if (!sender) {
        return error;
    }
    // RtpSender::create() is not told the direction, so it is set on the finished transceiver.
    // Without this, "sendonly" and "sendrecv" would give the same result.
    g_object_set(sender->transceiver(), "direction", *parsedDirection, nullptr);
    senders_.push_back(std::move(sender));
    return {};
}

// Translates the option names of the browser API into the fields webrtcbin reads. A channel is
// ordered and not negotiated by hand unless the options say otherwise. *dataChannelId is written
// only on success.
QString PeerConnection::createDataChannel(const QString& label, const QVariantMap& options,
                                          QString* dataChannelId) {
    if (closed_) {
        return kClosed;
    }
    GstStructure* settings = gst_structure_new_empty("data-channel-options");
    const bool negotiated = options.value(QStringLiteral("negotiated")).toBool();
    gst_structure_set(settings, "ordered", G_TYPE_BOOLEAN,
                      gboolean(options.value(QStringLiteral("ordered"), true).toBool()),
                      "negotiated", G_TYPE_BOOLEAN, gboolean(negotiated), nullptr);
    const QString protocol = options.value(QStringLiteral("protocol")).toString();
    if (!protocol.isEmpty()) {
        gst_structure_set(settings, "protocol", G_TYPE_STRING, protocol.toUtf8().constData(),
                          nullptr);
    }
    // The stream ID is only ours to choose for a channel both sides set up by hand; otherwise
    // the stack takes one that fits its DTLS role (an "id" the app passes along is ignored).
    if (negotiated && options.contains(QStringLiteral("id"))) {
        gst_structure_set(settings, "id", G_TYPE_INT, options.value(QStringLiteral("id")).toInt(),
                          nullptr);
    }
    // An absent or null limit is left out, so webrtcbin's default applies. Zero is a real choice
    // and is passed on: {maxRetransmits: 0} sets max-retransmits to 0, which means a lost message
    // is not sent again.
    for (const char* key : {"maxRetransmits", "maxPacketLifeTime"}) {
        const QVariant value = options.value(QString::fromLatin1(key));
        if (value.isValid() && !value.isNull()) {
            gst_structure_set(
                settings,
                qstrcmp(key, "maxRetransmits") == 0 ? "max-retransmits" : "max-packet-lifetime",
                G_TYPE_INT, value.toInt(), nullptr);
        }
    }
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(webrtc_, "create-data-channel", label.toUtf8().constData(), settings,
                          &channel);
    gst_structure_free(settings);
    if (!channel) {
        return QStringLiteral("webrtcbin refused the data channel \"%1\"").arg(label);
    }
    *dataChannelId = adoptChannel(channel, DataChannel::watch(channel, bridge_), false);
    // The wrapper keeps the channel alive, so the reference the signal returned can go.
    gst_object_unref(channel);
    return {};
}

// Gives a channel its ID and files it twice: by ID for the app's calls, and by pointer so that
// onRemoteDataChannel() can recognise a channel it already knows. The counter only goes up, so IDs
// are not reused: in connection "pc", a counter at 3 gives "pc-dc-3" and moves on to 4.
QString PeerConnection::adoptChannel(GstWebRTCDataChannel* channel,
                                     const std::shared_ptr<DataChannel>& wrapped,
                                     bool openedByPeer) {
    const QString channelId = QStringLiteral("%1-dc-%2").arg(id_).arg(nextChannel_++);
    channels_.emplace(channelId, wrapped);
    channelIds_.insert(channel, channelId);
    if (openedByPeer) {
        // Before the channel's own events: the app learns of the channel first.
        emitEvent(app::media::event::dataChannel, {{QStringLiteral("dataChannelId"), channelId},
                                                   {QStringLiteral("label"), wrapped->label()}});
    }
    // Started last, so that an event sent from here on names an ID that send() can already find.
    // The size limit goes in as a function because the peer's limit is known only after its
    // description, which may come later than the channel.
    wrapped->start(
        channelId,
        [this, channelId](const QString& event, QVariantMap payload) {
            // Read before the payload is moved into emitEvent(). The app hears "closed" first, and
            // the channel is forgotten afterwards.
            const bool closed = event == app::media::event::dataChannelState &&
                                payload.value(QStringLiteral("state")) == QLatin1String("closed");
            emitEvent(event, std::move(payload));
            if (closed) {
                forgetChannel(channelId);
            }
        },
        [this] { return sendableMessageSize_; });
    return channelId;
}

// Moves an ID from the open channels to closedChannels_, so that later calls can tell a closed
// channel from one that never existed.
void PeerConnection::forgetChannel(const QString& channelId) {
    // Later, not here: the wrapper is in the middle of its own report.
    QMetaObject::invokeMethod(
        this,
        [this, channelId] {
            // The maps may have changed since this was queued: close() empties them, and an
            // earlier report may have removed the channel already.
            const auto it = channels_.find(channelId);
            if (it == channels_.end()) {
                return;
            }
            // This map is keyed by pointer, so the entry is searched by its value. It has to go
            // together with the wrapper: a later channel could be allocated at the same address
            // and would then pass for a known one.
            for (auto known = channelIds_.begin(); known != channelIds_.end(); ++known) {
                if (known.value() == channelId) {
                    channelIds_.erase(known);
                    break;
                }
            }
            channels_.erase(it);
            closedChannels_.insert(channelId);
        },
        Qt::QueuedConnection);
}

// Takes the candidate map of the browser API. Candidates are refused until setDescription() has
// applied a remote description, so the caller waits for that answer before it passes them on.
QString PeerConnection::addCandidate(const QVariantMap& candidate) {
    if (closed_) {
        return kClosed;
    }
    if (!remoteDescriptionSet_) {
        return QStringLiteral("candidate before the remote description");
    }
    // Candidates written as a whole SDP line are accepted too: "a=candidate:1 1 UDP" and so on
    // loses its first two characters and starts with "candidate:".
    QString text = candidate.value(QStringLiteral("candidate")).toString().trimmed();
    if (text.startsWith(QLatin1String("a="))) {
        text = text.mid(2);
    }
    if (text.isEmpty()) {
        return {};  // the end of the peer's candidates: nothing to add
    }
    // An index wins over a mid. Without one, the mid is looked up in the peer's description: if
    // its second m-line has the mid "data", "data" gives 1. A negative index ends in the same
    // error as an unknown mid.
    int mline = -1;
    const QVariant index = candidate.value(QStringLiteral("sdpMLineIndex"));
    if (index.isValid() && !index.isNull()) {
        mline = index.toInt();
    } else {
        const QString mid = candidate.value(QStringLiteral("sdpMid")).toString();
        const QString remote = descriptionText("remote-description");
        // The test of mline ends the search at the first match. An empty mid is never compared, so
        // it leaves mline at -1.
        for (int i = 0; i < 64 && mline < 0; ++i) {
            if (!mid.isEmpty() && midOfMLine(remote, i) == mid) {
                mline = i;
            }
        }
    }
    if (mline < 0) {
        return QStringLiteral("the candidate names no m-line");
    }
    g_signal_emit_by_name(webrtc_, "add-ice-candidate", guint(mline), text.toUtf8().constData());
    return {};
}

// Between a channel's "closed" event and the queued cleanup in forgetChannel(), the wrapper is
// still in channels_ and gives the answer itself.
QString PeerConnection::send(const QString& dataChannelId, const QVariantMap& arguments) {
    if (closed_) {
        return kClosed;
    }
    const auto it = channels_.find(dataChannelId);
    if (it == channels_.end()) {
        return closedChannels_.contains(dataChannelId) ? kChannelClosed
                                                       : QStringLiteral("no such data channel");
    }
    return it->second->send(arguments);
}

QString PeerConnection::closeDataChannel(const QString& dataChannelId) {
    if (closed_) {
        return kClosed;
    }
    const auto it = channels_.find(dataChannelId);
    if (it == channels_.end()) {
        // Either side may close first; the other's close then has nothing left to do.
        return closedChannels_.contains(dataChannelId) ? QString()
                                                       : QStringLiteral("no such data channel");
    }
    // This only asks for the close. The entry stays until the wrapper reports "closed" and
    // forgetChannel() removes it.
    it->second->close();
    return {};
}

// The first sender of the kind takes the track. A transceiver that only receives or is inactive
// has no entry in senders_, so it ends in the error although it is of the right kind.
QString PeerConnection::setSenderTrack(const QString& kind, const QString& trackId,
                                       std::shared_ptr<TrackFanOut> track,
                                       const VideoFormat& format) {
    if (closed_) {
        return kClosed;
    }
    for (const auto& sender : senders_) {
        if (sender->kind() == kind) {
            sender->setTrack(trackId, std::move(track), format);
            return {};
        }
    }
    return QStringLiteral("no %1 transceiver that sends").arg(kind);
}

// Detaches a track from the senders it feeds. The senders stay in place and can take another track
// later. An empty ID is ignored, because an empty ID is what a sender is given when it has no
// track.
void PeerConnection::dropTrack(const QString& trackId) {
    for (const auto& sender : senders_) {
        if (!trackId.isEmpty() && sender->trackId() == trackId) {
            sender->setTrack({}, nullptr, {});
        }
    }
}

// Asks webrtcbin for an offer or an answer and passes {sdp, type} or an error to done. Nothing is
// applied here: the app hands the result to setDescription() in a call of its own. On a closed
// connection done runs before this returns; otherwise it runs through the bridge on the UI thread.
void PeerConnection::createDescription(bool offer, DescriptionDone done) {
    if (closed_) {
        done({}, kClosed);
        return;
    }
    const char* field = offer ? "offer" : "answer";
    PeerConnection* self = this;
    std::shared_ptr<ThreadBridge> bridge = bridge_;
    GstPromise* promise = newPromise(bridge, [self, bridge, field, done](GstPromise* promise) {
        QString sdp;
        QString error;
        const GstStructure* reply = gst_promise_get_reply(promise);
        // The promise has settled when this callback runs, so the wait returns at once and only
        // tells the outcome. The reply belongs to the promise and is not used after the callback.
        if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED || !reply) {
            error = QStringLiteral("webrtcbin gave no %1").arg(QString::fromLatin1(field));
        } else if (error = promiseError(reply); error.isEmpty()) {
            GstWebRTCSessionDescription* description = nullptr;
            gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
                              nullptr);
            if (description) {
                gchar* text = gst_sdp_message_as_text(description->sdp);
                // webrtcbin's descriptions name no message size limit: the peer learns here
                // what this side receives whole.
                sdp = withMaxMessageSize(QString::fromUtf8(text), kReceivableMessageSize);
                g_free(text);
                gst_webrtc_session_description_free(description);
            } else {
                error = QStringLiteral("webrtcbin gave no %1").arg(QString::fromLatin1(field));
            }
        }
        // Only copies cross to the UI thread, since the promise and its reply may be gone when
        // this runs.
        bridge->post([self, done, sdp, error, field] {
            Q_UNUSED(self);
            if (!error.isEmpty()) {
                done({}, error);
                return;
            }
            done({{QStringLiteral("sdp"), sdp},
                  {QStringLiteral("type"), QString::fromLatin1(field)}},
                 {});
        });
    });
    g_signal_emit_by_name(webrtc_, offer ? "create-offer" : "create-answer", nullptr, promise);
    gst_promise_unref(promise);  // webrtcbin holds its own until it answers
}

// Checks the type name, then parses the SDP, then lets webrtcbin apply it. A failure in the first
// two steps calls done at once; the outcome of the third comes through the promise and the bridge.
void PeerConnection::setDescription(bool local, const QString& type, const QString& sdp,
                                    Done done) {
    if (closed_) {
        done(kClosed);
        return;
    }
    const auto sdpType = sdpTypeFromText(type);
    if (!sdpType) {
        done(QStringLiteral("unknown description type \"%1\"").arg(type));
        return;
    }
    GstSDPMessage* message = nullptr;
    gst_sdp_message_new(&message);
    const QByteArray text = sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.constData()),
                                     guint(text.size()), message) != GST_SDP_OK) {
        // Only this path frees the message by hand. Further down it belongs to the description and
        // goes with it.
        gst_sdp_message_free(message);
        done(QStringLiteral("the description is not SDP"));
        return;
    }
    GstWebRTCSessionDescription* description =
        gst_webrtc_session_description_new(*sdpType, message);  // takes the message
    PeerConnection* self = this;
    std::shared_ptr<ThreadBridge> bridge = bridge_;
    GstPromise* promise = newPromise(bridge, [self, bridge, local, done](GstPromise* promise) {
        QString error;
        if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
            error = QStringLiteral("webrtcbin did not apply the description");
        } else {
            error = promiseError(gst_promise_get_reply(promise));
        }
        bridge->post([self, local, done, error] {
            // The members change before done answers the app, so a candidate sent upon that answer
            // already passes the check in addCandidate(). The send limit is worked out anew for
            // each remote description. A failed description leaves both as they were.
            if (error.isEmpty()) {
                if (!local) {
                    self->remoteDescriptionSet_ = true;
                    self->sendableMessageSize_ = sendableMessageSize(
                        kReceivableMessageSize, self->descriptionText("remote-description"));
                }
                // Called for either side, because the local or the remote description may be the
                // one that completes the negotiation.
                self->applyNegotiatedPayloadTypes();
            }
            done(error);
        });
    });
    g_signal_emit_by_name(webrtc_, local ? "set-local-description" : "set-remote-description",
                          description, promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(description);
}

// Reads one of webrtcbin's description properties as SDP text. The property gives a copy, which is
// freed here. The text is empty while that description is not set and after the pipeline has
// stopped, so callers can parse it without asking first.
QString PeerConnection::descriptionText(const char* property) const {
    if (!webrtc_) {
        return {};
    }
    GstWebRTCSessionDescription* description = nullptr;
    g_object_get(webrtc_, property, &description, nullptr);
    if (!description) {
        return {};
    }
    gchar* text = gst_sdp_message_as_text(description->sdp);
    const QString sdp = QString::fromUtf8(text);
    g_free(text);
    gst_webrtc_session_description_free(description);
    return sdp;
}

void PeerConnection::applyNegotiatedPayloadTypes() {
    // The answer repeats the offer's payload types; the local description has them either way
    // once both sides are set.
    const QString local = descriptionText("current-local-description");
    if (local.isEmpty()) {
        return;
    }
    for (const auto& sender : senders_) {
        guint mline = G_MAXUINT;
        g_object_get(sender->transceiver(), "mlineindex", &mline, nullptr);
        // G_MAXUINT stands for no m-line: the transceiver has no place in the SDP yet, so there is
        // no payload type to look up.
        if (mline == G_MAXUINT) {
            continue;
        }
        const QString codec = sender->kind() == QLatin1String("video") ? QStringLiteral("H264")
                                                                       : QStringLiteral("OPUS");
        // A codec the m-line does not list leaves the sender's payload type unchanged.
        if (const auto payloadType = payloadTypeOf(local, int(mline), codec)) {
            sender->setPayloadType(*payloadType);
        }
    }
}

// Order matters: the channels close while the transport still runs, closed_ is set before the
// report so that late states are held back, and "closed" goes out once the pipeline has stopped. A
// second call does nothing.
void PeerConnection::close() {
    if (closed_) {
        return;
    }
    // The peer learns at once that the channels are gone (an SCTP stream reset), before the
    // transport goes silent.
    for (const auto& [channelId, channel] : channels_) {
        // A "closed" report made during this call does not disturb the loop, because
        // forgetChannel() erases the entry in a queued call.
        channel->close();
    }
    closed_ = true;
    stopPipeline();
    reportConnectionState(GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED);
}

// The common path for webrtcbin's states, the silence check and close(). A repeated state is
// dropped: once the silence check has reported "disconnected", the same state from webrtcbin is
// not sent again, while a later "connected" is news and starts the check anew.
void PeerConnection::reportConnectionState(int state) {
    if (state == reportedState_ || connectionStateName(state).isEmpty()) {
        return;
    }
    // After close() only "closed" is news.
    if (closed_ && state != GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED) {
        return;
    }
    reportedState_ = state;
    if (state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED) {
        startRtcpReports(pipeline_);
        inbound_->restart();
        silenceCheck_.start();
    } else {
        silenceCheck_.stop();
    }
    emitEvent(app::media::event::connectionState,
              {{QStringLiteral("state"), connectionStateName(state)}});
}

void PeerConnection::checkPeerSilence() {
    // The steady clock keeps a change of the system time from counting as silence. With a check
    // every 1000 ms, a loss is noticed up to about that long after the limit has passed. The
    // report stops the timer, so one silence is reported once.
    if (!peerWentSilent(inbound_->lastHeard(), std::chrono::steady_clock::now(),
                        kPeerSilenceLimit)) {
        return;
    }
    qInfo().noquote() << "media:" << id_ << "the peer has been silent for"
                      << kPeerSilenceLimit.count() << "ms: the connection is lost";
    // What a browser reports when consent is no longer answered; the session ends on it.
    reportConnectionState(GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED);
}

// Blank text marks the end of gathering and is not passed on. The mid comes from the local
// description, because these candidates belong to this side's m-lines. The event carries the same
// three keys that addCandidate() reads.
void PeerConnection::reportCandidate(int mlineIndex, const QString& candidate) {
    if (candidate.trimmed().isEmpty()) {
        return;
    }
    const QString mid = midOfMLine(descriptionText("local-description"), mlineIndex);
    const QVariantMap value{{QStringLiteral("candidate"), candidate},
                            {QStringLiteral("sdpMid"), mid},
                            {QStringLiteral("sdpMLineIndex"), mlineIndex}};
    emitEvent(app::media::event::iceCandidate, {{QStringLiteral("candidate"), value}});
}

// The frames reach the hub before the event goes out, so a video item created upon the event can
// find them. Only tracks with frames are remembered, for the destructor to take out of the hub. A
// connection "pc" whose peer names no stream reports "pc-stream".
void PeerConnection::addRemoteTrack(const RemoteTrack& track) {
    if (track.frames && frames_) {
        frames_->addTrack(track.trackId, track.frames);
        remoteVideoTracks_.append(track.trackId);
    }
    QStringList streamIds =
        streamIdsOfMLine(descriptionText("remote-description"), track.mlineIndex);
    if (streamIds.isEmpty()) {
        // The peer named no stream: one stream per connection, as the app expects one.
        streamIds.append(id_ + QStringLiteral("-stream"));
    }
    emitEvent(app::media::event::track, {{QStringLiteral("trackId"), track.trackId},
                                         {QStringLiteral("kind"), track.kind},
                                         {QStringLiteral("streamIds"), streamIds}});
}

// Runs on the UI thread, posted by the callback that onPadAdded() gives the track's sink. Only the
// ID crosses threads here; the picture does not.
void PeerConnection::onRemoteFrame(const QString& trackId) {
    if (frames_) {
        frames_->notifyFrame(trackId);
    }
}

// The text is copied at once, since webrtcbin's buffer is only good during the signal. As in the
// other callbacks, self is merely copied on this thread and used in the posted work.
void PeerConnection::onIceCandidate(GstElement*, guint mline, gchar* candidate, void* data) {
    auto* handler = static_cast<HandlerData*>(data);
    PeerConnection* self = handler->connection;
    handler->bridge->post([self, mline, text = QString::fromUtf8(candidate ? candidate : "")] {
        self->reportCandidate(int(mline), text);
    });
}

// The state is read here and not in the posted work, so quick changes reach the UI thread one by
// one and do not merge into the last one.
void PeerConnection::onConnectionState(GstElement* webrtc, GParamSpec*, void* data) {
    auto* handler = static_cast<HandlerData*>(data);
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    PeerConnection* self = handler->connection;
    handler->bridge->post([self, state] { self->reportConnectionState(int(state)); });
}

void PeerConnection::onNegotiationNeeded(GstElement*, void* data) {
    auto* handler = static_cast<HandlerData*>(data);
    PeerConnection* self = handler->connection;
    handler->bridge->post([self] { self->emitEvent(app::media::event::renegotiationNeeded, {}); });
}

void PeerConnection::onRemoteDataChannel(GstElement*, GstWebRTCDataChannel* channel, void* data) {
    auto* handler = static_cast<HandlerData*>(data);
    PeerConnection* self = handler->connection;
    // Listening starts here, on webrtcbin's thread: the peer may send the moment the channel
    // opens, before the UI thread hears of the channel. The wrapper holds what arrives meanwhile
    // (and keeps the channel alive).
    std::shared_ptr<DataChannel> wrapped = DataChannel::watch(channel, handler->bridge);
    handler->bridge->post([self, channel, wrapped] {
        // This may have been queued before close() and run after it; adopting the channel then
        // would add it to a stopped connection. The pointer test keeps a channel from getting a
        // second ID.
        if (!self->closed_ && !self->channelIds_.contains(channel)) {
            self->adoptChannel(channel, wrapped, true);
        }
    });
}

void PeerConnection::onPadAdded(GstElement* webrtc, GstPad* pad, void* data) {
    // Received media comes out of source pads. The sink pads that feed webrtcbin raise the same
    // signal and are passed over.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) {
        return;
    }
    auto* handler = static_cast<HandlerData*>(data);
    PeerConnection* self = handler->connection;
    std::shared_ptr<ThreadBridge> bridge = handler->bridge;
    // Linked before the signal returns, because data may flow through the pad right afterwards and
    // an unlinked pad would stop the stream. It uses the handler's own copies of the ID and
    // pipeline, since the connection's members belong to the UI thread.
    const auto track = RemoteTrackSink::link(
        handler->pipeline, webrtc, pad, handler->id, [bridge, self](const QString& trackId) {
            bridge->post([self, trackId] { self->onRemoteFrame(trackId); });
        });
    if (track) {
        bridge->post([self, track = *track] { self->addRemoteTrack(track); });
    }
}

// Errors are logged under the connection's ID; the app learns of a lost connection through its
// state. Messages are dropped whatever their type, because nothing reads this bus and they would
// pile up in its queue.
GstBusSyncReply PeerConnection::onBusMessage(GstBus*, GstMessage* message, void* data) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const QString text = QString::fromUtf8(error ? error->message : "?") +
                             QStringLiteral(" (%1)").arg(QString::fromUtf8(debug ? debug : ""));
        g_clear_error(&error);
        g_free(debug);
        const QString id = static_cast<HandlerData*>(data)->id;
        qWarning().noquote() << "media:" << id << text;
    }
    return GST_BUS_DROP;
}

}  // namespace mediaplugin
