// One data channel of a peer connection over webrtcbin's GstWebRTCDataChannel. The channel's
// signals arrive on webrtcbin's threads; they are queued through the connection's bridge and
// become the channel events (dataChannelState, dataChannelMessage) on the UI thread.
//
// Lifetime: the wrapper is shared. Signal handlers and the work they queue hold only a weak
// handle to it, so a report that is still queued when the wrapper goes (a hang-up drops the
// channels at once) finds nothing and is dropped; a handler that is running on webrtcbin's
// thread while the wrapper disconnects it can only queue such a report.
#pragma once

#include <gst/webrtc/webrtc.h>

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "plugins/media/thread_bridge.h"

namespace mediaplugin {

// The largest message this side receives whole, announced to the peer in every description.
// webrtcbin's SCTP stack hands a longer message on in pieces (it starts partial delivery at 64 KB)
// and says nothing about where one message ends, so a longer one cannot be put together again.
inline constexpr qint64 kReceivableMessageSize = 65536;

class DataChannel : public std::enable_shared_from_this<DataChannel> {
public:
    // Sends a channel event; the connection adds its own ID.
    using EventSink = std::function<void(const QString& event, QVariantMap payload)>;
    // The largest message (in bytes) the channel may send now; 0 when nothing limits it.
    using SendLimit = std::function<qint64()>;

    // Any thread (a channel the peer opened is handed over on webrtcbin's thread): listens to
    // the channel from this moment on, so that nothing it receives is missed. What it reports
    // before start() is held, in order, and reported by start().
    static std::shared_ptr<DataChannel> watch(GstWebRTCDataChannel* channel,
                                              std::shared_ptr<ThreadBridge> bridge);
    ~DataChannel();
    DataChannel(const DataChannel&) = delete;
    DataChannel& operator=(const DataChannel&) = delete;

    // UI thread: from now on the channel's events go to sendEvent under this ID, starting with
    // what was held.
    void start(QString id, EventSink sendEvent, SendLimit sendLimit);

    const QString& id() const { return id_; }
    QString label() const;

    // {text} or {binary}; the reason when the channel refused, else empty.
    QString send(const QVariantMap& arguments);
    void close();

private:
    DataChannel(GstWebRTCDataChannel* channel, std::shared_ptr<ThreadBridge> bridge);

    struct Report {
        QString event;
        QVariantMap payload;  // without the channel's ID
        int state = 0;        // a state report's webrtcbin state
    };

    static void onReadyState(GstWebRTCDataChannel* channel, GParamSpec*, void* data);
    static void onText(GstWebRTCDataChannel*, const char* text, void* data);
    static void onBinary(GstWebRTCDataChannel*, GBytes* bytes, void* data);
    // Any thread: queues the report to the UI thread, where it reaches the wrapper if it is
    // still there.
    static void post(const std::shared_ptr<ThreadBridge>& bridge,
                     std::weak_ptr<DataChannel> channel, Report report);
    static Report stateReport(int state);

    void connectSignals();
    // UI thread.
    void deliver(Report report);
    void report(const Report& report);

    QString id_;
    GstWebRTCDataChannel* channel_;
    std::shared_ptr<ThreadBridge> bridge_;
    EventSink sendEvent_;
    SendLimit sendLimit_;
    std::vector<gulong> handlers_;
    std::vector<Report> held_;
    bool started_ = false;
    int reportedState_ = 0;
};

// "connecting", "open", "closing", "closed" for webrtcbin's data channel states; empty else.
QString dataChannelStateName(int state);

// The reason a message of this many bytes may not be sent under the limit (0: no limit), or
// empty when it may.
QString messageSizeRefusal(qint64 size, qint64 limit);

}  // namespace mediaplugin
