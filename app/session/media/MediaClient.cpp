/*
 * Sends requests over the media channel and turns the replies into peer connections, local streams
 * or plain success and failure. A refusal by the plug-in comes back as error text in the result.
 * The caller owns a created connection; the client keeps a weak reference under its ID, through
 * which incoming events find their target. Streams are not recorded here, so whoever opens one has
 * to keep its ID for stopStream.
 */
#include "app/session/media/MediaClient.h"

#include <QPointer>

#include "app/core/platform/ChannelCall.h"
#include "plugins/media/media_channel.h"
#include "telmora/messenger.h"

namespace app {

MediaClient::MediaClient(telmora::Messenger* messenger, QObject* parent)
    : QObject(parent), messenger_(messenger) {
    // Without a messenger the client is still constructed, but no events reach it.
    if (messenger_) {
        QObject::connect(messenger_, &telmora::Messenger::eventReceived, this,
                         &MediaClient::onEvent);
    }
}

QCoro::Task<PeerConnectionResult> MediaClient::createPeerConnection(Json configuration,
                                                                    Json constraints) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("configuration"), jsonToVariant(configuration));
    arguments.insert(QStringLiteral("constraints"), jsonToVariant(constraints));
    QPointer<MediaClient> self(this);
    telmora::Messenger* messenger = messenger_;
    const telmora::MethodResult result = co_await callChannel(
        messenger, media::kChannel, media::method::createPeerConnection, arguments);
    // The client may be destroyed while the call is pending. The code below uses its members, so
    // it must not run without this check.
    if (!self) {
        co_return PeerConnectionResult{nullptr, QStringLiteral("the media client is gone")};
    }
    const MediaReply reply = MediaReply::from(result);
    if (!reply.ok) {
        co_return PeerConnectionResult{nullptr, reply.error};
    }
    // Json's value() throws on anything but an object, so other answers become null here and fail
    // the check below.
    const Json id =
        reply.value.is_object() ? reply.value.value("peerConnectionId", Json()) : Json();
    if (!id.is_string() || id.get<std::string>().empty()) {
        co_return PeerConnectionResult{nullptr,
                                       QStringLiteral("the plug-in named no peer connection")};
    }
    auto connection =
        std::make_shared<PeerConnection>(messenger_, QString::fromStdString(id.get<std::string>()));
    // Forget connections that have been let go since the last one was made.
    for (auto it = connections_.begin(); it != connections_.end();) {
        // erase returns the following iterator, so the loop never steps on from an entry it has
        // just removed.
        it = it->expired() ? connections_.erase(it) : std::next(it);
    }
    // Events reach the connection from here on; one that named this ID earlier would find no entry
    // and be dropped.
    connections_.insert(connection->id(), connection);
    co_return PeerConnectionResult{connection, {}};
}

QCoro::Task<LocalStreamResult> MediaClient::getDisplayMedia(int width, int height, int frameRate) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("width"), width);
    arguments.insert(QStringLiteral("height"), height);
    arguments.insert(QStringLiteral("frameRate"), frameRate);
    return openStream(media::method::getDisplayMedia, std::move(arguments));
}

QCoro::Task<LocalStreamResult> MediaClient::getUserMedia(bool audio, bool video) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("audio"), audio);
    arguments.insert(QStringLiteral("video"), video);
    // The key is sent only when test sources are on. The flag is read at each opening, so changing
    // it leaves streams that are already open as they were.
    if (testSources_) {
        arguments.insert(QStringLiteral("testSource"), true);
    }
    return openStream(media::method::getUserMedia, std::move(arguments));
}

// Shared by the screen and the camera/microphone openings. Nothing after the await touches a
// member, so the answer can be handled even when the client is gone by then.
QCoro::Task<LocalStreamResult> MediaClient::openStream(QString method, QVariantMap arguments) {
    telmora::Messenger* messenger = messenger_;
    const telmora::MethodResult result =
        co_await callChannel(messenger, media::kChannel, method, arguments);
    const MediaReply reply = MediaReply::from(result);
    if (!reply.ok) {
        co_return LocalStreamResult{std::nullopt, reply.error};
    }
    std::optional<LocalStream> stream = localStreamFrom(reply.value);
    // An answer that reports success but carries no stream ID counts as a failure, because such a
    // stream could not be stopped later.
    if (!stream) {
        co_return LocalStreamResult{std::nullopt, QStringLiteral("the plug-in named no stream")};
    }
    co_return LocalStreamResult{std::move(stream), {}};
}

QCoro::Task<MediaReply> MediaClient::stopStream(QString streamId) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("streamId"), streamId);
    co_return co_await call(media::method::stopStream, arguments);
}

QCoro::Task<MediaReply> MediaClient::switchCamera(QString trackId) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("trackId"), trackId);
    co_return co_await call(media::method::switchCamera, arguments);
}

QCoro::Task<MediaReply> MediaClient::call(QString method, QVariantMap arguments) {
    telmora::Messenger* messenger = messenger_;
    const telmora::MethodResult result =
        co_await callChannel(messenger, media::kChannel, method, arguments);
    co_return MediaReply::from(result);
}

void MediaClient::onEvent(const QString& channel, const QString& event, const QVariant& payload) {
    if (channel != media::kChannel) {
        return;
    }
    const QVariantMap map = payload.toMap();
    const QString id = map.value(QStringLiteral("peerConnectionId")).toString();
    // Held for the call: a callback may let the connection go.
    const std::shared_ptr<PeerConnection> connection = connections_.value(id).lock();
    if (connection) {
        connection->handleEvent(event, map);
    }
}

}  // namespace app
