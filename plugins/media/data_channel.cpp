#include "plugins/media/data_channel.h"

#include <QByteArray>

#include "app/session/media/MediaChannel.h"

namespace mediaplugin {

namespace {

// What a signal handler needs on webrtcbin's thread: the bridge (kept alive by this data) and
// the wrapper, which is only touched in work that the bridge runs on the UI thread.
struct HandlerData {
    std::shared_ptr<ThreadBridge> bridge;
    DataChannel* channel;
};

void releaseHandlerData(void* data, GClosure*) {
    delete static_cast<HandlerData*>(data);
}

}  // namespace

QString dataChannelStateName(int state) {
    switch (state) {
        case GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING:
            return QStringLiteral("connecting");
        case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN:
            return QStringLiteral("open");
        case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING:
            return QStringLiteral("closing");
        case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED:
            return QStringLiteral("closed");
        default:
            return {};
    }
}

DataChannel::DataChannel(QString id, GstWebRTCDataChannel* channel,
                         std::shared_ptr<ThreadBridge> bridge, EventSink sendEvent)
    : id_(std::move(id)),
      channel_(GST_WEBRTC_DATA_CHANNEL(gst_object_ref(channel))),
      bridge_(std::move(bridge)),
      sendEvent_(std::move(sendEvent)) {
    auto connect = [this](const char* signal, GCallback callback) {
        handlers_.push_back(g_signal_connect_data(channel_, signal, callback,
                                                  new HandlerData{bridge_, this},
                                                  releaseHandlerData, GConnectFlags(0)));
    };
    connect("notify::ready-state", G_CALLBACK(&DataChannel::onReadyState));
    connect("on-message-string", G_CALLBACK(&DataChannel::onText));
    connect("on-message-data", G_CALLBACK(&DataChannel::onBinary));
}

DataChannel::~DataChannel() {
    for (gulong handler : handlers_) {
        g_signal_handler_disconnect(channel_, handler);
    }
    gst_object_unref(channel_);
}

QString DataChannel::label() const {
    gchar* label = nullptr;
    g_object_get(channel_, "label", &label, nullptr);
    const QString text = QString::fromUtf8(label);
    g_free(label);
    return text;
}

QString DataChannel::send(const QVariantMap& arguments) {
    GError* error = nullptr;
    gboolean sent = FALSE;
    if (arguments.contains(QStringLiteral("binary"))) {
        const QByteArray bytes = arguments.value(QStringLiteral("binary")).toByteArray();
        GBytes* data = g_bytes_new(bytes.constData(), gsize(bytes.size()));
        sent = gst_webrtc_data_channel_send_data_full(channel_, data, &error);
        g_bytes_unref(data);
    } else if (arguments.contains(QStringLiteral("text"))) {
        const QByteArray text = arguments.value(QStringLiteral("text")).toString().toUtf8();
        sent = gst_webrtc_data_channel_send_string_full(channel_, text.constData(), &error);
    } else {
        return QStringLiteral("nothing to send: neither text nor binary");
    }
    if (sent) {
        return {};
    }
    const QString reason = error ? QString::fromUtf8(error->message)
                                 : QStringLiteral("the data channel refused the message");
    g_clear_error(&error);
    return reason;
}

void DataChannel::close() {
    gst_webrtc_data_channel_close(channel_);
}

void DataChannel::reportState() {
    GstWebRTCDataChannelState state{};
    g_object_get(channel_, "ready-state", &state, nullptr);
    reportStateValue(int(state));
}

void DataChannel::reportStateValue(int state) {
    // Notifications can repeat a state, and reportState() may run before a queued older
    // notification: states only move forward (connecting, open, closing, closed), so a state is
    // reported only when it is later than the last one.
    if (state <= reportedState_ || dataChannelStateName(state).isEmpty()) {
        return;
    }
    reportedState_ = state;
    sendEvent_(app::media::event::dataChannelState,
               {{QStringLiteral("dataChannelId"), id_},
                {QStringLiteral("state"), dataChannelStateName(state)}});
}

void DataChannel::onReadyState(GstWebRTCDataChannel* channel, GParamSpec*, void* data) {
    auto* handler = static_cast<HandlerData*>(data);
    GstWebRTCDataChannelState state{};
    g_object_get(channel, "ready-state", &state, nullptr);
    DataChannel* self = handler->channel;
    handler->bridge->post([self, state] { self->reportStateValue(int(state)); });
}

void DataChannel::onText(GstWebRTCDataChannel*, const char* text, void* data) {
    auto* handler = static_cast<HandlerData*>(data);
    DataChannel* self = handler->channel;
    handler->bridge->post([self, message = QString::fromUtf8(text ? text : "")] {
        self->sendEvent_(
            app::media::event::dataChannelMessage,
            {{QStringLiteral("dataChannelId"), self->id_}, {QStringLiteral("text"), message}});
    });
}

void DataChannel::onBinary(GstWebRTCDataChannel*, GBytes* bytes, void* data) {
    auto* handler = static_cast<HandlerData*>(data);
    DataChannel* self = handler->channel;
    gsize size = 0;
    const void* raw = bytes ? g_bytes_get_data(bytes, &size) : nullptr;
    QByteArray message(static_cast<const char*>(raw), qsizetype(raw ? size : 0));
    handler->bridge->post([self, message] {
        self->sendEvent_(
            app::media::event::dataChannelMessage,
            {{QStringLiteral("dataChannelId"), self->id_}, {QStringLiteral("binary"), message}});
    });
}

}  // namespace mediaplugin
