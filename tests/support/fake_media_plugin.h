// A media plug-in for tests: answers the media channel like the real plug-in, keeps what each
// peer connection was asked to do, and lets the test raise the plug-in's events. Like a real
// peer connection it refuses a remote candidate before the remote description, a remote
// description that is not SDP and any call on a disposed connection.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

#include "app/core/platform/JsonVariant.h"
#include "telmora/messenger.h"

namespace tmtest {

using app::Json;

struct FakePeer {
    QString id;
    Json configuration;
    Json constraints;
    QStringList transceivers;                // "audio:sendrecv", ...
    QHash<QString, QString> channels;        // data channel ID -> label
    QHash<QString, Json> channelOptions;     // data channel ID -> options
    QHash<QString, QString> remoteChannels;  // channels the test announced as the peer's -> label
    QSet<QString> closedChannels;            // IDs closeDataChannel closed
    Json offerConstraints;
    Json answerConstraints;
    Json localDescription;
    Json remoteDescription;
    std::vector<Json> candidates;     // remote candidates added
    std::vector<QVariantMap> sent;    // dataChannelSend arguments
    QHash<QString, QString> senders;  // kind -> track ID ("" detached)
    bool closed = false;
    bool disposed = false;
};

// A capture stream the plug-in made.
struct FakeStream {
    QString id;
    QString method;  // "getDisplayMedia" or "getUserMedia"
    QVariantMap arguments;
    QStringList trackIds;  // "<stream>-video", "<stream>-audio"
    bool stopped = false;
};

class FakeMediaPlugin {
public:
    // The offer's SDP carries the profile the app rewrites.
    static constexpr const char* kOfferSdp =
        "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 102\r\na=fmtp:102 profile-level-id=640c1f\r\n";
    static constexpr const char* kAnswerSdp =
        "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 102\r\na=fmtp:102 profile-level-id=640c1f;x=1\r\n";

    explicit FakeMediaPlugin(telmora::Messenger& messenger);
    ~FakeMediaPlugin();

    // The next call of the method fails with this message.
    void failNext(const QString& method, const QString& message = QStringLiteral("refused"));

    // Raises a plug-in event for a connection. A "dataChannel" event makes the channel known as
    // one the peer opened, so that it can be closed.
    void emitEvent(const QString& peerConnectionId, const QString& event, QVariantMap payload = {});
    void emitCandidate(const QString& peerConnectionId, const QString& candidate);
    void emitState(const QString& peerConnectionId, const QString& state);

    const FakePeer* peer(const QString& id) const;
    // Connection IDs in the order they were made.
    const QStringList& peerIds() const { return order_; }
    const FakePeer* lastPeer() const;
    // "method" for every call, in order.
    const QStringList& calls() const { return calls_; }
    // Streams in the order they were made.
    const std::vector<FakeStream>& streams() const { return streams_; }
    // Whether this device has a camera (getUserMedia with video answers "no camera" without).
    bool hasCamera = true;
    int callCount(const QString& method) const { return int(calls_.count(method)); }

private:
    void handle(const telmora::MethodCall& call, const telmora::Reply& reply);

    telmora::Messenger& messenger_;
    QHash<QString, FakePeer> peers_;
    std::vector<FakeStream> streams_;
    QStringList order_;
    QStringList calls_;
    QHash<QString, QString> failures_;
    int nextId_ = 1;
};

}  // namespace tmtest
