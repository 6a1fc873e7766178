// A data channel of a peer connection in the media plug-in: sends text or binary messages and
// hands on the peer's messages and the channel's state changes.
#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "app/session/media/MediaReply.h"

namespace telmora {
class Messenger;
}

namespace app {

enum class DataChannelState { Connecting, Open, Closing, Closed };

// "connecting", "open", "closing", "closed"; nothing for any other text.
std::optional<DataChannelState> dataChannelStateFromText(const QString& text);

class DataChannel {
public:
    DataChannel(telmora::Messenger* messenger, QString peerConnectionId, QString id, QString label);

    const QString& id() const { return id_; }
    const QString& label() const { return label_; }
    DataChannelState state() const { return state_; }

    QCoro::Task<MediaReply> sendText(QString text);
    QCoro::Task<MediaReply> sendBinary(QByteArray bytes);
    // Asks the plug-in to close the channel; "closing" and "closed" follow as state changes, on
    // this side and the peer's. Closing a channel that is closed already succeeds.
    QCoro::Task<MediaReply> close();

    std::function<void(DataChannelState)> onStateChange;
    std::function<void(const QString&)> onText;
    std::function<void(const QByteArray&)> onBinary;

    // The plug-in's dataChannelState and dataChannelMessage events for this channel.
    void handleEvent(const QString& event, const QVariantMap& payload);

private:
    QCoro::Task<MediaReply> send(QVariantMap arguments);

    telmora::Messenger* messenger_;
    QString peerConnectionId_;
    QString id_;
    QString label_;
    DataChannelState state_ = DataChannelState::Connecting;
};

}  // namespace app
