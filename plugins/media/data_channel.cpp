#include "plugins/media/data_channel.h"

#include <QByteArray>

#include "plugins/media/media_channel.h"

namespace mediaplugin {

namespace {

// What a signal handler holds on webrtcbin's thread: the bridge to the UI thread and a weak
// handle to the wrapper, which only the work queued to the UI thread turns into the wrapper.
struct HandlerData {
    std::shared_ptr<ThreadBridge> bridge;
    std::weak_ptr<DataChannel> channel;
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

QString messageSizeRefusal(qint64 size, qint64 limit) {
    if (limit <= 0 || size <= limit) {
        return {};
    }
    return QStringLiteral("the message of %1 bytes is larger than the %2 bytes a message may have")
        .arg(size)
        .arg(limit);
}

DataChannel::DataChannel(GstWebRTCDataChannel* channel, std::shared_ptr<ThreadBridge> bridge)
    : channel_(GST_WEBRTC_DATA_CHANNEL(gst_object_ref(channel))), bridge_(std::move(bridge)) {}

std::shared_ptr<DataChannel> DataChannel::watch(GstWebRTCDataChannel* channel,
                                                std::shared_ptr<ThreadBridge> bridge) {
    std::shared_ptr<DataChannel> wrapped(new DataChannel(channel, std::move(bridge)));
    wrapped->connectSignals();
    return wrapped;
}

void DataChannel::connectSignals() {
    auto connect = [this](const char* signal, GCallback callback) {
        handlers_.push_back(g_signal_connect_data(channel_, signal, callback,
                                                  new HandlerData{bridge_, weak_from_this()},
                                                  releaseHandlerData, GConnectFlags(0)));
    };
    connect("notify::ready-state", G_CALLBACK(&DataChannel::onReadyState));
    connect("on-message-string", G_CALLBACK(&DataChannel::onText));
    connect("on-message-data", G_CALLBACK(&DataChannel::onBinary));
    // The state the channel is in now (a channel the peer opened is open already). Only state
    // reports can be queued ahead of it: a peer's channel hands on its messages on the thread
    // that runs this, and a channel of ours has none before it opens.
    GstWebRTCDataChannelState state{};
    g_object_get(channel_, "ready-state", &state, nullptr);
    post(bridge_, weak_from_this(), stateReport(int(state)));
}

DataChannel::~DataChannel() {
    // A handler that runs on webrtcbin's thread right now keeps its data until it returns; what
    // it queues finds no wrapper.
    for (gulong handler : handlers_) {
        g_signal_handler_disconnect(channel_, handler);
    }
    gst_object_unref(channel_);
}

void DataChannel::start(QString id, EventSink sendEvent, SendLimit sendLimit) {
    id_ = std::move(id);
    sendEvent_ = std::move(sendEvent);
    sendLimit_ = std::move(sendLimit);
    started_ = true;
    std::vector<Report> held = std::move(held_);
    held_.clear();
    for (const Report& waiting : held) {
        report(waiting);
    }
}

QString DataChannel::label() const {
    gchar* label = nullptr;
    g_object_get(channel_, "label", &label, nullptr);
    const QString text = QString::fromUtf8(label);
    g_free(label);
    return text;
}

QString DataChannel::send(const QVariantMap& arguments) {
    const qint64 limit = sendLimit_ ? sendLimit_() : 0;
    GError* error = nullptr;
    gboolean sent = FALSE;
    if (arguments.contains(QStringLiteral("binary"))) {
        const QByteArray bytes = arguments.value(QStringLiteral("binary")).toByteArray();
        // Checked here: webrtcbin closes a channel that is asked to send too much.
        if (QString refused = messageSizeRefusal(bytes.size(), limit); !refused.isEmpty()) {
            return refused;
        }
        GBytes* data = g_bytes_new(bytes.constData(), gsize(bytes.size()));
        sent = gst_webrtc_data_channel_send_data_full(channel_, data, &error);
        g_bytes_unref(data);
    } else if (arguments.contains(QStringLiteral("text"))) {
        const QByteArray text = arguments.value(QStringLiteral("text")).toString().toUtf8();
        if (QString refused = messageSizeRefusal(text.size(), limit); !refused.isEmpty()) {
            return refused;
        }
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

DataChannel::Report DataChannel::stateReport(int state) {
    return {app::media::event::dataChannelState,
            {{QStringLiteral("state"), dataChannelStateName(state)}},
            state};
}

void DataChannel::deliver(Report report) {
    if (started_) {
        this->report(report);
    } else {
        held_.push_back(std::move(report));
    }
}

void DataChannel::report(const Report& report) {
    QVariantMap payload = report.payload;
    if (report.event == app::media::event::dataChannelState) {
        // Notifications can repeat a state, and the present state read when the signals were
        // connected may come after a notification of it: states only move forward (connecting,
        // open, closing, closed), so a state is reported only when it is later than the last.
        if (report.state <= reportedState_ || dataChannelStateName(report.state).isEmpty()) {
            return;
        }
        reportedState_ = report.state;
    }
    payload.insert(QStringLiteral("dataChannelId"), id_);
    sendEvent_(report.event, std::move(payload));
}

void DataChannel::post(const std::shared_ptr<ThreadBridge>& bridge,
                       std::weak_ptr<DataChannel> channel, Report report) {
    bridge->post([channel = std::move(channel), report = std::move(report)]() mutable {
        if (const std::shared_ptr<DataChannel> self = channel.lock()) {
            self->deliver(std::move(report));
        }
    });
}

void DataChannel::onReadyState(GstWebRTCDataChannel* channel, GParamSpec*, void* data) {
    GstWebRTCDataChannelState state{};
    g_object_get(channel, "ready-state", &state, nullptr);
    const auto* handler = static_cast<HandlerData*>(data);
    post(handler->bridge, handler->channel, stateReport(int(state)));
}

void DataChannel::onText(GstWebRTCDataChannel*, const char* text, void* data) {
    const auto* handler = static_cast<HandlerData*>(data);
    post(handler->bridge, handler->channel,
         {app::media::event::dataChannelMessage,
          {{QStringLiteral("text"), QString::fromUtf8(text ? text : "")}}});
}

void DataChannel::onBinary(GstWebRTCDataChannel*, GBytes* bytes, void* data) {
    gsize size = 0;
    const void* raw = bytes ? g_bytes_get_data(bytes, &size) : nullptr;
    const auto* handler = static_cast<HandlerData*>(data);
    post(handler->bridge, handler->channel,
         {app::media::event::dataChannelMessage,
          {{QStringLiteral("binary"),
            QByteArray(static_cast<const char*>(raw), qsizetype(raw ? size : 0))}}});
}

}  // namespace mediaplugin
