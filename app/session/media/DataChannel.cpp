/*
 * Wraps one data channel as calls to the media plug-in and takes the plug-in's events for it.
 * Outgoing calls name the channel by its peer connection id and its own id, and the plug-in's
 * answer comes back as a MediaReply. The state moves only through handleEvent, so a successful
 * send or close does not change state_ by itself.
 */
#include "app/session/media/DataChannel.h"

#include "app/core/platform/ChannelCall.h"
#include "plugins/media/media_channel.h"

namespace app {

// The match is exact and case-sensitive: "open" gives Open, while "Open" gives nothing.
std::optional<DataChannelState> dataChannelStateFromText(const QString& text) {
    if (text == QLatin1String("connecting")) {
        return DataChannelState::Connecting;
    }
    if (text == QLatin1String("open")) {
        return DataChannelState::Open;
    }
    if (text == QLatin1String("closing")) {
        return DataChannelState::Closing;
    }
    if (text == QLatin1String("closed")) {
        return DataChannelState::Closed;
    }
    return std::nullopt;
}

// The messenger is kept as a plain pointer and is not deleted here, so it must stay valid for as
// long as calls are made.
DataChannel::DataChannel(telmora::Messenger* messenger, QString peerConnectionId, QString id,
                         QString label)
    : messenger_(messenger),
      peerConnectionId_(std::move(peerConnectionId)),
      id_(std::move(id)),
      label_(std::move(label)) {}

// The key tells the plug-in the message type; handleEvent tells incoming messages apart by the
// same "text" and "binary" keys.
QCoro::Task<MediaReply> DataChannel::sendText(QString text) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("text"), text);
    return send(std::move(arguments));
}

QCoro::Task<MediaReply> DataChannel::sendBinary(QByteArray bytes) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("binary"), bytes);
    return send(std::move(arguments));
}

// state_ still holds its old value when the reply arrives, unless a state event has come in
// meanwhile.
QCoro::Task<MediaReply> DataChannel::close() {
    const QVariantMap arguments{{QStringLiteral("peerConnectionId"), peerConnectionId_},
                                {QStringLiteral("dataChannelId"), id_}};
    telmora::Messenger* messenger = messenger_;
    const telmora::MethodResult result = co_await callChannel(
        messenger, media::kChannel, media::method::closeDataChannel, arguments);
    co_return MediaReply::from(result);
}

QCoro::Task<MediaReply> DataChannel::send(QVariantMap arguments) {
    arguments.insert(QStringLiteral("peerConnectionId"), peerConnectionId_);
    arguments.insert(QStringLiteral("dataChannelId"), id_);
    // Only locals after the await: the channel may be gone when the answer comes.
    telmora::Messenger* messenger = messenger_;
    const telmora::MethodResult result =
        co_await callChannel(messenger, media::kChannel, media::method::dataChannelSend, arguments);
    co_return MediaReply::from(result);
}

void DataChannel::handleEvent(const QString& event, const QVariantMap& payload) {
    if (event == media::event::dataChannelState) {
        const std::optional<DataChannelState> state =
            dataChannelStateFromText(payload.value(QStringLiteral("state")).toString());
        // An unknown text leaves the last known state in place and calls no handler.
        if (!state) {
            return;
        }
        // Stored before the callback runs, so a handler that reads state() sees the new value.
        state_ = *state;
        if (onStateChange) {
            onStateChange(*state);
        }
        return;
    }
    if (event == media::event::dataChannelMessage) {
        // The presence of the key decides, not its content, so an empty binary message still
        // counts as binary. Without an onBinary handler the message is dropped and does not fall
        // through to onText.
        if (payload.contains(QStringLiteral("binary"))) {
            if (onBinary) {
                onBinary(payload.value(QStringLiteral("binary")).toByteArray());
            }
        } else if (onText) {
            onText(payload.value(QStringLiteral("text")).toString());
        }
    }
}

}  // namespace app
