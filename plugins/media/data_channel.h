// One data channel of a peer connection over webrtcbin's GstWebRTCDataChannel. The channel's
// signals arrive on webrtcbin's SCTP threads; they are queued through the connection's bridge and
// become the channel events (dataChannelState, dataChannelMessage) on the UI thread.
#pragma once

#include <gst/webrtc/webrtc.h>

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

#include "plugins/media/thread_bridge.h"

namespace mediaplugin {

class DataChannel {
public:
    // Sends a channel event; the connection adds its own ID.
    using EventSink = std::function<void(const QString& event, QVariantMap payload)>;

    DataChannel(QString id, GstWebRTCDataChannel* channel, std::shared_ptr<ThreadBridge> bridge,
                EventSink sendEvent);
    ~DataChannel();
    DataChannel(const DataChannel&) = delete;
    DataChannel& operator=(const DataChannel&) = delete;

    const QString& id() const { return id_; }
    QString label() const;

    // {text} or {binary}; the reason when the channel refused, else empty.
    QString send(const QVariantMap& arguments);
    void close();
    // Reports the channel's present state unless it was reported already (a channel the peer
    // opened may be open before its signals are connected).
    void reportState();

private:
    static void onReadyState(GstWebRTCDataChannel* channel, GParamSpec*, void* data);
    static void onText(GstWebRTCDataChannel*, const char* text, void* data);
    static void onBinary(GstWebRTCDataChannel*, GBytes* bytes, void* data);

    void reportStateValue(int state);

    QString id_;
    GstWebRTCDataChannel* channel_;
    std::shared_ptr<ThreadBridge> bridge_;
    EventSink sendEvent_;
    std::vector<gulong> handlers_;
    int reportedState_ = 0;
};

// "connecting", "open", "closing", "closed" for webrtcbin's data channel states; empty else.
QString dataChannelStateName(int state);

}  // namespace mediaplugin
