/*
 * Wraps one plug-in peer connection: requests go out with the connection's ID added, and events
 * come back through handleEvent, which passes them to the owner's callbacks or to a data channel.
 * Data channels from both directions, created here or announced by an event, share one map keyed
 * by channel ID, and that map is how later channel events find them. Requests report failure in
 * their reply, while events without a callback or a known channel are dropped.
 */
#include "app/session/media/PeerConnection.h"

#include <array>
#include <utility>

#include "app/core/platform/ChannelCall.h"
#include "plugins/media/media_channel.h"

namespace app {

namespace {

// Both conversions below read this one table, so they can't disagree. A new state needs an entry
// here and a larger array size; without the entry its events would be dropped and its name would
// be empty.
constexpr std::array<std::pair<PeerConnectionState, const char*>, 6> kStateNames{{
    {PeerConnectionState::New, "new"},
    {PeerConnectionState::Connecting, "connecting"},
    {PeerConnectionState::Connected, "connected"},
    {PeerConnectionState::Disconnected, "disconnected"},
    {PeerConnectionState::Failed, "failed"},
    {PeerConnectionState::Closed, "closed"},
}};

}  // namespace

// The match is exact and case-sensitive: "connected" gives Connected, while "Connected" gives
// nothing.
std::optional<PeerConnectionState> peerConnectionStateFromText(const QString& text) {
    for (const auto& [state, name] : kStateNames) {
        if (text == QLatin1String(name)) {
            return state;
        }
    }
    return std::nullopt;
}

QString peerConnectionStateName(PeerConnectionState state) {
    for (const auto& [value, name] : kStateNames) {
        if (value == state) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

PeerConnection::PeerConnection(telmora::Messenger* messenger, QString id)
    : messenger_(messenger), id_(std::move(id)) {}

// The arguments are taken by value because the coroutine adds the ID to its own copy and keeps it
// across the await.
QCoro::Task<MediaReply> PeerConnection::call(QString method, QVariantMap arguments) {
    arguments.insert(QStringLiteral("peerConnectionId"), id_);
    // Only locals after the await: the connection may be gone when the answer comes.
    telmora::Messenger* messenger = messenger_;
    const telmora::MethodResult result =
        co_await callChannel(messenger, media::kChannel, method, arguments);
    co_return MediaReply::from(result);
}

QCoro::Task<MediaReply> PeerConnection::addTransceiver(QString kind, QString direction) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("kind"), kind);
    arguments.insert(QStringLiteral("direction"), direction);
    return call(media::method::addTransceiver, std::move(arguments));
}

// The arguments are built here rather than through call(), since the reply has to be turned into a
// channel object. A non-null error pointer must stay valid until the task finishes, as it is
// written after the await; on success it is left untouched.
QCoro::Task<std::shared_ptr<DataChannel>> PeerConnection::createDataChannel(QString label,
                                                                            Json options,
                                                                            QString* error) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("label"), label);
    arguments.insert(QStringLiteral("options"), jsonToVariant(options));
    arguments.insert(QStringLiteral("peerConnectionId"), id_);
    telmora::Messenger* messenger = messenger_;
    const QString peerConnectionId = id_;
    const telmora::MethodResult result = co_await callChannel(
        messenger, media::kChannel, media::method::createDataChannel, arguments);
    const MediaReply reply = MediaReply::from(result);
    // A failed call has a null value, and value() would throw on a non-object, so both end up as a
    // null ID.
    const Json channelId =
        reply.value.is_object() ? reply.value.value("dataChannelId", Json()) : Json();
    if (!reply.ok || !channelId.is_string() || channelId.get<std::string>().empty()) {
        // Two cases meet here: the plug-in refused, and its own reason is passed on, or it agreed
        // without a usable ID, which gets a fixed text.
        if (error) {
            *error = reply.ok ? QStringLiteral("the plug-in named no data channel") : reply.error;
        }
        co_return std::shared_ptr<DataChannel>();
    }
    auto channel = std::make_shared<DataChannel>(
        messenger, peerConnectionId, QString::fromStdString(channelId.get<std::string>()), label);
    // The connection keeps the channel so that its events find it; the caller shares it.
    channels_.insert(channel->id(), channel);
    co_return channel;
}

// Wraps the JSON under the key the method expects, so createOffer sends {constraints: ...} and
// call() then adds the connection ID beside it.
QCoro::Task<MediaReply> PeerConnection::callWithJson(QString method, QString key, Json value) {
    QVariantMap arguments;
    arguments.insert(key, jsonToVariant(value));
    return call(std::move(method), std::move(arguments));
}

QCoro::Task<MediaReply> PeerConnection::createOffer(Json constraints) {
    return callWithJson(media::method::createOffer, QStringLiteral("constraints"),
                        std::move(constraints));
}

QCoro::Task<MediaReply> PeerConnection::createAnswer(Json constraints) {
    return callWithJson(media::method::createAnswer, QStringLiteral("constraints"),
                        std::move(constraints));
}

QCoro::Task<MediaReply> PeerConnection::setLocalDescription(Json description) {
    return callWithJson(media::method::setLocalDescription, QStringLiteral("description"),
                        std::move(description));
}

QCoro::Task<MediaReply> PeerConnection::setRemoteDescription(Json description) {
    return callWithJson(media::method::setRemoteDescription, QStringLiteral("description"),
                        std::move(description));
}

QCoro::Task<MediaReply> PeerConnection::addCandidate(Json candidate) {
    return callWithJson(media::method::addCandidate, QStringLiteral("candidate"),
                        std::move(candidate));
}

// Only an absent track ID becomes null. An empty string is still sent as text, so a caller that
// means to detach has to pass std::nullopt.
QCoro::Task<MediaReply> PeerConnection::setSenderTrack(QString kind,
                                                       std::optional<QString> trackId) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("kind"), kind);
    // A null track ID detaches the sender.
    arguments.insert(QStringLiteral("trackId"),
                     trackId ? QVariant(*trackId) : QVariant::fromValue(nullptr));
    return call(media::method::setSenderTrack, std::move(arguments));
}

// Closing and disposing only send the request. The callbacks and the channel map stay as they are,
// so an owner that wants no more events calls silence() as well.
QCoro::Task<MediaReply> PeerConnection::close() {
    return call(media::method::closePeerConnection, {});
}

QCoro::Task<MediaReply> PeerConnection::dispose() {
    return call(media::method::disposePeerConnection, {});
}

// The channels stay in the map and events are still routed to them; they just find no callback to
// run. as_const keeps the loop from detaching the shared hash.
void PeerConnection::silence() {
    onIceCandidate = nullptr;
    onConnectionState = nullptr;
    onTrack = nullptr;
    onDataChannel = nullptr;
    onRenegotiationNeeded = nullptr;
    for (const std::shared_ptr<DataChannel>& channel : std::as_const(channels_)) {
        channel->onStateChange = nullptr;
        channel->onText = nullptr;
        channel->onBinary = nullptr;
    }
}

// Each callback is tested before use because calling an empty std::function throws, and the owner
// may have set only some of them or dropped them all with silence().
void PeerConnection::handleEvent(const QString& event, const QVariantMap& payload) {
    if (event == media::event::iceCandidate) {
        if (onIceCandidate) {
            onIceCandidate(variantToJson(payload.value(QStringLiteral("candidate"))));
        }
    } else if (event == media::event::connectionState) {
        const std::optional<PeerConnectionState> state =
            peerConnectionStateFromText(payload.value(QStringLiteral("state")).toString());
        // A state text outside the table is ignored, so the owner sees only the six known states.
        if (state && onConnectionState) {
            onConnectionState(*state);
        }
    } else if (event == media::event::track) {
        if (onTrack) {
            onTrack(RemoteTrack{payload.value(QStringLiteral("trackId")).toString(),
                                payload.value(QStringLiteral("kind")).toString(),
                                payload.value(QStringLiteral("streamIds")).toStringList()});
        }
    } else if (event == media::event::dataChannel) {
        const QString channelId = payload.value(QStringLiteral("dataChannelId")).toString();
        // A channel that is already in the map, whether created by this side or announced before,
        // keeps its object and callbacks; a second object under the same ID would replace it and
        // cut off its events.
        if (channelId.isEmpty() || channels_.contains(channelId)) {
            return;
        }
        auto channel = std::make_shared<DataChannel>(
            messenger_, id_, channelId, payload.value(QStringLiteral("label")).toString());
        // Stored before the callback runs and even when there is none, so that state and message
        // events for this channel find it afterwards.
        channels_.insert(channelId, channel);
        if (onDataChannel) {
            onDataChannel(channel);
        }
    } else if (event == media::event::dataChannelState ||
               event == media::event::dataChannelMessage) {
        const auto channel =
            channels_.value(payload.value(QStringLiteral("dataChannelId")).toString());
        // An unknown channel ID gives a null pointer, and the event is dropped.
        if (channel) {
            channel->handleEvent(event, payload);
        }
    } else if (event == media::event::renegotiationNeeded) {
        if (onRenegotiationNeeded) {
            onRenegotiationNeeded();
        }
    }
}

}  // namespace app
