// One peer connection of the media plug-in, addressed by the ID the plug-in gave it. Methods call
// the plug-in's channel; the plug-in's events for this connection arrive as the callbacks below.
#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "app/session/media/DataChannel.h"
#include "app/session/media/MediaReply.h"

namespace app {

enum class PeerConnectionState { New, Connecting, Connected, Disconnected, Failed, Closed };

// "new", "connecting", ...; nothing for any other text.
std::optional<PeerConnectionState> peerConnectionStateFromText(const QString& text);
// The state's name as the logs show it: "new", "connecting", ...
QString peerConnectionStateName(PeerConnectionState state);

struct RemoteTrack {
    QString trackId;
    QString kind;  // "audio" or "video"
    QStringList streamIds;
};

class PeerConnection {
public:
    PeerConnection(telmora::Messenger* messenger, QString id);

    const QString& id() const { return id_; }

    QCoro::Task<MediaReply> addTransceiver(QString kind, QString direction);
    // The new channel, or nothing (with the reason in *error when given).
    QCoro::Task<std::shared_ptr<DataChannel>> createDataChannel(QString label, Json options,
                                                                QString* error = nullptr);
    // Both answer {"sdp", "type"}.
    QCoro::Task<MediaReply> createOffer(Json constraints);
    QCoro::Task<MediaReply> createAnswer(Json constraints);
    QCoro::Task<MediaReply> setLocalDescription(Json description);
    QCoro::Task<MediaReply> setRemoteDescription(Json description);
    QCoro::Task<MediaReply> addCandidate(Json candidate);
    // The one sender of the kind sends the track; no track detaches it.
    QCoro::Task<MediaReply> setSenderTrack(QString kind, std::optional<QString> trackId);
    QCoro::Task<MediaReply> close();
    QCoro::Task<MediaReply> dispose();

    std::function<void(const Json& candidate)> onIceCandidate;
    std::function<void(PeerConnectionState)> onConnectionState;
    std::function<void(const RemoteTrack&)> onTrack;
    std::function<void(std::shared_ptr<DataChannel>)> onDataChannel;
    std::function<void()> onRenegotiationNeeded;

    // Drops every callback (of the connection and its channels): nothing reaches the owner
    // after it let the connection go.
    void silence();

    // An event of the plug-in for this connection.
    void handleEvent(const QString& event, const QVariantMap& payload);

private:
    QCoro::Task<MediaReply> call(QString method, QVariantMap arguments);
    // A call whose one argument is a JSON value under key.
    QCoro::Task<MediaReply> callWithJson(QString method, QString key, Json value);

    telmora::Messenger* messenger_;
    QString id_;
    QHash<QString, std::shared_ptr<DataChannel>> channels_;
};

}  // namespace app
