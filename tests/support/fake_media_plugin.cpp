/*
 * Plays the media plug-in for tests: it answers method calls on the media channel from memory and
 * records what was asked. A call is logged first, then meets a planned failure if there is one,
 * and then goes to the branch for its method; apart from creating a peer and handling streams,
 * that needs a peer that is not disposed. Peers are marked closed or disposed but kept, so tests
 * can inspect them afterwards. Events go the other way, with the emit helpers all passing through
 * emitEvent. Answers and candidates need a remote description to be set first.
 */
#include "tests/support/fake_media_plugin.h"

#include "plugins/media/media_channel.h"

namespace tmtest {

namespace method = app::media::method;

FakeMediaPlugin::FakeMediaPlugin(telmora::Messenger& messenger) : messenger_(messenger) {
    messenger_.setMethodHandler(
        app::media::kChannel,
        [this](const telmora::MethodCall& call, const telmora::Reply& r) { handle(call, r); });
}

// The registered handler holds this object's address, so it is replaced by an empty one before the
// object goes. The messenger must still exist at this point.
FakeMediaPlugin::~FakeMediaPlugin() {
    messenger_.setMethodHandler(app::media::kChannel, {});
}

// The failure is used up by the next call of that method, and that call changes no peer or stream.
// Later calls work as usual.
void FakeMediaPlugin::failNext(const QString& method, const QString& message) {
    failures_.insert(method, message);
}

void FakeMediaPlugin::emitEvent(const QString& peerConnectionId, const QString& event,
                                QVariantMap payload) {
    // The payload is taken by value, so adding the id does not touch the caller's map.
    payload.insert(QStringLiteral("peerConnectionId"), peerConnectionId);
    // A channel announced here counts as opened by the other side, which lets closeDataChannel
    // accept its id later. It is recorded before the event is sent, so a listener that closes it
    // at once already finds it. For an unknown peer the event still goes out, but nothing is
    // recorded.
    if (event == app::media::event::dataChannel && peers_.contains(peerConnectionId)) {
        peers_[peerConnectionId].remoteChannels.insert(
            payload.value(QStringLiteral("dataChannelId")).toString(),
            payload.value(QStringLiteral("label")).toString());
    }
    messenger_.sendEvent(app::media::kChannel, event, payload);
}

// The candidate is nested: the payload's "candidate" is a map, and the text sits under the same
// name inside it.
void FakeMediaPlugin::emitCandidate(const QString& peerConnectionId, const QString& candidate) {
    const QVariantMap value{{QStringLiteral("candidate"), candidate},
                            {QStringLiteral("sdpMid"), QStringLiteral("0")},
                            {QStringLiteral("sdpMLineIndex"), 0}};
    emitEvent(peerConnectionId, app::media::event::iceCandidate,
              {{QStringLiteral("candidate"), value}});
}

void FakeMediaPlugin::emitState(const QString& peerConnectionId, const QString& state) {
    emitEvent(peerConnectionId, app::media::event::connectionState,
              {{QStringLiteral("state"), state}});
}

// Returns null for an unknown id, but still finds closed and disposed peers. The pointer leads
// into the container, so ask again after another peer was created instead of keeping it.
const FakePeer* FakeMediaPlugin::peer(const QString& id) const {
    const auto it = peers_.constFind(id);
    return it == peers_.constEnd() ? nullptr : &it.value();
}

// Goes by the order of creation, so a peer that was disposed since can still be the last one.
const FakePeer* FakeMediaPlugin::lastPeer() const {
    return order_.isEmpty() ? nullptr : peer(order_.last());
}

void FakeMediaPlugin::handle(const telmora::MethodCall& call, const telmora::Reply& reply) {
    // Logged before anything can go wrong, so calls that fail or are not implemented are in the
    // list too.
    calls_.append(call.method);
    if (const auto failure = failures_.constFind(call.method); failure != failures_.constEnd()) {
        // The message is copied first, because erasing the entry ends the iterator it is read
        // through.
        const QString message = failure.value();
        failures_.erase(failure);
        reply.error(QStringLiteral("media error"), message);
        return;
    }
    auto json = [&](const char* key) { return app::variantToJson(call.argument(key)); };
    if (call.method == method::createPeerConnection) {
        FakePeer created;
        // Peers and streams draw from the same counter: a stream made right after "pc-1" is
        // "stream-2".
        created.id = QStringLiteral("pc-%1").arg(nextId_++);
        created.configuration = json("configuration");
        created.constraints = json("constraints");
        peers_.insert(created.id, created);
        order_.append(created.id);
        reply.success(QVariantMap{{QStringLiteral("peerConnectionId"), created.id}});
        return;
    }
    if (call.method == method::getDisplayMedia || call.method == method::getUserMedia) {
        // Display capture gives video and no audio, whatever the arguments say; for user media
        // both depend on the arguments.
        const bool video = call.method == method::getDisplayMedia ||
                           call.argument(QStringLiteral("video")).toBool();
        const bool audio =
            call.method == method::getUserMedia && call.argument(QStringLiteral("audio")).toBool();
        // Like the real plug-in, a test source needs no device.
        const bool testSource = call.argument(QStringLiteral("testSource")).toBool();
        // Only user media with video needs a camera. Audio alone and display capture work without
        // one.
        if (call.method == method::getUserMedia && video && !hasCamera && !testSource) {
            reply.error(QStringLiteral("media error"), QStringLiteral("no camera"));
            return;
        }
        FakeStream stream{QStringLiteral("stream-%1").arg(nextId_++),
                          call.method,
                          call.arguments.toMap(),
                          {},
                          false};
        QVariantList tracks;
        // Video comes before audio in the answer, and a track's id is the stream's with the kind
        // added, such as "stream-2-video". If neither was asked for, the call succeeds with an
        // empty track list.
        for (const auto& [on, kind] : {std::pair{video, "video"}, std::pair{audio, "audio"}}) {
            if (on) {
                const QString trackId = stream.id + '-' + kind;
                stream.trackIds << trackId;
                tracks << QVariantMap{{QStringLiteral("trackId"), trackId},
                                      {QStringLiteral("kind"), QString::fromLatin1(kind)}};
            }
        }
        streams_.push_back(stream);
        reply.success(QVariantMap{{QStringLiteral("streamId"), stream.id},
                                  {QStringLiteral("tracks"), tracks}});
        return;
    }
    if (call.method == method::stopStream) {
        const QString streamId = call.argument(QStringLiteral("streamId")).toString();
        for (FakeStream& stream : streams_) {
            // A stream can be stopped once. A second stop finds no running stream of that id and
            // gets the same error as an unknown one.
            if (stream.id == streamId && !stream.stopped) {
                stream.stopped = true;
                reply.success();
                return;
            }
        }
        reply.error(QStringLiteral("media error"), QStringLiteral("no such stream"));
        return;
    }
    const QString id = call.argument(QStringLiteral("peerConnectionId")).toString();
    const auto found = peers_.find(id);
    // This check comes before the method is looked at, so even an unknown method gets this error
    // if its peer is missing or disposed. A peer that is only closed passes.
    if (found == peers_.end() || found->disposed) {
        reply.error(QStringLiteral("media error"), QStringLiteral("no such peer connection"));
        return;
    }
    FakePeer& target = found.value();
    if (call.method == method::addTransceiver) {
        target.transceivers.append(call.argument(QStringLiteral("kind")).toString() + ':' +
                                   call.argument(QStringLiteral("direction")).toString());
        reply.success();
    } else if (call.method == method::createDataChannel) {
        // The number of channels so far serves as the next number, giving "pc-1-dc-0" and then
        // "pc-1-dc-1". Closing does not remove a channel from the map, so an id is not given out
        // again.
        const QString channelId = QStringLiteral("%1-dc-%2").arg(id).arg(target.channels.size());
        target.channels.insert(channelId, call.argument(QStringLiteral("label")).toString());
        target.channelOptions.insert(channelId, json("options"));
        reply.success(QVariantMap{{QStringLiteral("dataChannelId"), channelId}});
    } else if (call.method == method::createOffer) {
        target.offerConstraints = json("constraints");
        reply.success(QVariantMap{{QStringLiteral("sdp"), QString::fromLatin1(kOfferSdp)},
                                  {QStringLiteral("type"), QStringLiteral("offer")}});
    } else if (call.method == method::createAnswer) {
        // An answer needs the other side's offer, so the order is setRemoteDescription, then
        // createAnswer.
        if (target.remoteDescription.is_null()) {
            reply.error(QStringLiteral("media error"), QStringLiteral("no remote offer"));
            return;
        }
        target.answerConstraints = json("constraints");
        reply.success(QVariantMap{{QStringLiteral("sdp"), QString::fromLatin1(kAnswerSdp)},
                                  {QStringLiteral("type"), QStringLiteral("answer")}});
    } else if (call.method == method::setLocalDescription) {
        target.localDescription = json("description");
        reply.success();
    } else if (call.method == method::setRemoteDescription) {
        // Like the real plug-in, a description that is not SDP is refused and changes nothing.
        const Json description = json("description");
        // A missing "sdp" reads as null and fails the string test, so the conversion in the second
        // half runs only on a string. SDP text begins with its version line, "v=".
        if (!description.value("sdp", Json()).is_string() ||
            !description["sdp"].get<std::string>().starts_with("v=")) {
            reply.error(QStringLiteral("media error"),
                        QStringLiteral("the description is not SDP"));
            return;
        }
        target.remoteDescription = description;
        reply.success();
    } else if (call.method == method::addCandidate) {
        // Candidates that come too early or after closing are refused and not recorded, both with
        // the same message.
        if (target.remoteDescription.is_null() || target.closed) {
            reply.error(QStringLiteral("media error"),
                        QStringLiteral("candidate before the remote description"));
            return;
        }
        target.candidates.push_back(json("candidate"));
        reply.success();
    } else if (call.method == method::setSenderTrack) {
        target.senders.insert(call.argument(QStringLiteral("kind")).toString(),
                              call.argument(QStringLiteral("trackId")).toString());
        reply.success();
    } else if (call.method == method::dataChannelSend) {
        // A message to a closed channel is refused and stays out of the sent list, so that list
        // holds only what was accepted.
        if (target.closedChannels.contains(
                call.argument(QStringLiteral("dataChannelId")).toString())) {
            reply.error(QStringLiteral("media error"),
                        QStringLiteral("the data channel is closed"));
            return;
        }
        target.sent.push_back(call.arguments.toMap());
        reply.success();
    } else if (call.method == method::closeDataChannel) {
        const QString channelId = call.argument(QStringLiteral("dataChannelId")).toString();
        // Channels from either side can be closed: those made through createDataChannel and those
        // announced by an event.
        if (!target.channels.contains(channelId) && !target.remoteChannels.contains(channelId)) {
            reply.error(QStringLiteral("media error"), QStringLiteral("no such data channel"));
            return;
        }
        // The reply goes out before the state events, so the caller learns of the success first.
        reply.success();
        // Like the real plug-in: closing a closed channel succeeds and reports nothing new.
        if (!target.closedChannels.contains(channelId)) {
            // Marked closed before the events go out, so a listener that closes the channel again
            // while handling them does not set off a second pair.
            target.closedChannels.insert(channelId);
            for (const char* state : {"closing", "closed"}) {
                emitEvent(id, app::media::event::dataChannelState,
                          {{QStringLiteral("dataChannelId"), channelId},
                           {QStringLiteral("state"), QString::fromLatin1(state)}});
            }
        }
    } else if (call.method == method::closePeerConnection) {
        // The peer stays usable for most calls after this; of the branches here, only addCandidate
        // checks the mark.
        target.closed = true;
        reply.success();
    } else if (call.method == method::disposePeerConnection) {
        // From now on the check above refuses further calls for this peer, a second dispose
        // included, while its records stay readable through peer().
        target.disposed = true;
        reply.success();
    } else {
        reply.error(QStringLiteral("not implemented"));
    }
}

}  // namespace tmtest
