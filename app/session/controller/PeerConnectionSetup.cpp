// The peer connection of a session: opened the same way on both sides (audio and video
// transceivers and the control channel "pc1-dc"), the offer and answer, the local candidates, and
// the connection state that drives the progress and the remote-control page.
#include <QPointer>
#include <QTimer>

#include "app/core/logging/AppLog.h"
#include "app/core/routing/Router.h"
#include "app/session/controller/SessionController.h"
#include "app/session/controller/SessionNotices.h"
#include "app/session/panel/ControlPanelRoute.h"
#include "app/session/setup/SessionRules.h"

namespace app {

namespace {

constexpr double kCandidateProgressStep = 0.05;
constexpr double kCandidateProgressLimit = 0.8;
const QString kControlChannelLabel = QStringLiteral("pc1-dc");

// Reliable and ordered: neither a packet lifetime nor a retransmit count is given. The id only
// counts for a channel both sides set up by hand, which these are not.
Json reliableChannelOptions(int id) {
    return Json{{"ordered", true}, {"protocol", "sctp"}, {"negotiated", false}, {"id", id}};
}

}  // namespace

QCoro::Task<std::shared_ptr<PeerSession>> SessionController::openPeerConnection(QString peerId,
                                                                                QString sessionId) {
    auto session = std::make_shared<PeerSession>(PeerSession{peerId, sessionId, nullptr, {}});
    QPointer<SessionController> self(this);
    Json configuration = co_await signalling_->peerConnectionConfiguration();
    if (!self) {
        co_return std::shared_ptr<PeerSession>();
    }
    const PeerConnectionResult created =
        co_await media_.createPeerConnection(std::move(configuration), pcConstraints());
    if (!self) {
        co_return std::shared_ptr<PeerSession>();
    }
    if (!created.connection) {
        AppLog::logger().error("peer connection: {}", created.error.toStdString());
        co_return std::shared_ptr<PeerSession>();
    }
    std::shared_ptr<PeerConnection> pc = created.connection;
    std::weak_ptr<PeerConnection> weakPc = pc;
    pc->onConnectionState = [this, weakPc](PeerConnectionState state) {
        if (const auto connection = weakPc.lock()) {
            onConnectionState(connection, state);
        }
    };
    pc->onTrack = [this](const RemoteTrack& track) { onRemoteTrack(track); };
    pc->onRenegotiationNeeded = [] { AppLog::logger().debug("onRenegotiationNeeded"); };

    for (const QString& kind : {QStringLiteral("audio"), QStringLiteral("video")}) {
        const MediaReply added = co_await pc->addTransceiver(kind, QStringLiteral("sendrecv"));
        if (!self) {
            co_return std::shared_ptr<PeerSession>();
        }
        if (!added) {
            co_await abandonPeerConnection(pc, kind + QStringLiteral(" transceiver"), added.error);
            co_return std::shared_ptr<PeerSession>();
        }
    }
    std::weak_ptr<PeerSession> weakSession = session;
    pc->onIceCandidate = [this, weakSession](const Json& candidate) {
        onIceCandidate(weakSession, candidate);
    };
    QString channelError;
    std::shared_ptr<DataChannel> channel = co_await pc->createDataChannel(
        kControlChannelLabel, reliableChannelOptions(1), &channelError);
    if (!self) {
        co_return std::shared_ptr<PeerSession>();
    }
    if (!channel) {
        co_await abandonPeerConnection(pc, QStringLiteral("control channel"), channelError);
        co_return std::shared_ptr<PeerSession>();
    }
    session->controlChannel = channel;
    channel->onStateChange = [this, weakPc](DataChannelState state) {
        onControlChannelState(weakPc.lock(), state);
    };
    channel->onText = [this](const QString& text) { commands_->handleControlMessage(text); };
    pc->onDataChannel = [this, weakSession](std::shared_ptr<DataChannel> remote) {
        onDataChannel(weakSession, std::move(remote));
    };
    session->pc = pc;
    currentSession_ = session;
    co_return session;
}

QCoro::Task<> SessionController::abandonPeerConnection(std::shared_ptr<PeerConnection> pc,
                                                       QString step, QString error) {
    AppLog::logger().error("peer connection: {}: {}", step.toStdString(), error.toStdString());
    co_await releasePeerConnection(pc);
}

QCoro::Task<std::optional<Json>> SessionController::makeLocalDescription(
    std::shared_ptr<PeerConnection> pc, bool offer, Json constraints) {
    // A failed offer is only noted; a failed answer leaves the peer waiting and is an error.
    const char* kind = offer ? "offer" : "answer";
    auto failed = [offer, kind](const QString& why) {
        AppLog::logger().log(offer ? spdlog::level::debug : spdlog::level::err, "{}: {}", kind,
                             why.toStdString());
    };
    QPointer<SessionController> self(this);
    // Two statements: GCC 12 miscompiles co_await inside a conditional expression.
    MediaReply made;
    if (offer) {
        made = co_await pc->createOffer(constraints);
    } else {
        made = co_await pc->createAnswer(constraints);
    }
    if (!self) {
        co_return std::nullopt;
    }
    const std::optional<Json> description =
        made ? sessionDescriptionFrom(made.value) : std::nullopt;
    if (!description) {
        failed(made ? QStringLiteral("no description") : made.error);
        co_return std::nullopt;
    }
    Json local = rewriteProfileLevelId(*description);
    const MediaReply set = co_await pc->setLocalDescription(local);
    if (!self) {
        co_return std::nullopt;
    }
    if (!set) {
        failed(set.error);
        co_return std::nullopt;
    }
    co_return local;
}

QCoro::Task<> SessionController::renegotiate() {
    // Only the host offers, so the two sides never offer at once. The session's transceivers
    // send and receive both kinds from the first offer on, so the controlling side's tracks go
    // out on its senders without a new offer.
    if (callRole_ != CallRole::Called) {
        AppLog::logger().debug("_createOffer: the host negotiates");
        co_return;
    }
    AppLog::logger().debug("_createOffer");
    co_await sendOffer(currentSession_);
}

QCoro::Task<> SessionController::sendOffer(std::shared_ptr<PeerSession> session) {
    if (!session || !session->pc) {
        AppLog::logger().debug("offer: no peer connection");
        co_return;
    }
    // One offer at a time: a new one waits until the peer answered the last.
    if (session->offerInFlight) {
        AppLog::logger().debug("offer queued behind the one waiting for its answer");
        session->offerQueued = true;
        co_return;
    }
    session->offerInFlight = true;
    QPointer<SessionController> self(this);
    const std::optional<Json> local =
        co_await makeLocalDescription(session->pc, true, receiveOnConstraints());
    if (!self) {
        co_return;
    }
    if (!local) {
        session->offerInFlight = false;
        co_return;
    }
    Json data = Json::object();
    data["to"] = session->peerId.toStdString();
    data["from"] = selfId_.toStdString();
    data["description"] = *local;
    data["session_id"] = session->sessionId.toStdString();
    data["media"] = "video";
    if (!co_await signalling_->sendSignedSignal(QStringLiteral("offer"), std::move(data))) {
        // No answer comes for an offer that never left: the next one may go.
        session->offerInFlight = false;
        co_return;
    }
    if (!self) {
        co_return;
    }
    sendHeldCandidates(session);
    // An answer may never come (the peer could not take the offer, or offered at the same time
    // and waits for its own answer): the session's later offers must not wait for it forever.
    const quint64 offer = ++session->offersSent;
    std::weak_ptr<PeerSession> weakSession = session;
    QTimer::singleShot(timing_.answerWaitMs, this, [this, weakSession, offer] {
        const std::shared_ptr<PeerSession> waiting = weakSession.lock();
        if (waiting && waiting->offerInFlight && waiting->offersSent == offer) {
            AppLog::logger().warn("offer {} of {} not answered in time", offer,
                                  waiting->text().toStdString());
            settleOffer(waiting);
        }
    });
}

QCoro::Task<> SessionController::settleOffer(std::shared_ptr<PeerSession> session) {
    session->offerInFlight = false;
    if (session->offerQueued && session->pc) {
        session->offerQueued = false;
        co_await sendOffer(session);
    }
}

QCoro::Task<> SessionController::sendAnswer(std::shared_ptr<PeerSession> session, QString media) {
    if (!session || !session->pc) {
        AppLog::logger().error("answer: no peer connection");
        co_return;
    }
    QPointer<SessionController> self(this);
    const Json constraints =
        media == QLatin1String("data") ? receiveOffConstraints() : receiveOnConstraints();
    const std::optional<Json> local =
        co_await makeLocalDescription(session->pc, false, constraints);
    if (!self || !local) {
        co_return;
    }
    Json data = Json::object();
    data["to"] = session->peerId.toStdString();
    data["from"] = selfId_.toStdString();
    data["description"] = *local;
    data["session_id"] = session->sessionId.toStdString();
    if (co_await signalling_->sendSignedSignal(QStringLiteral("answer"), std::move(data)) && self) {
        sendHeldCandidates(session);
    }
}

void SessionController::onIceCandidate(const std::weak_ptr<PeerSession>& weakSession,
                                       const Json& candidate) {
    if (progress_ < kCandidateProgressLimit) {
        setProgress(progress_ + kCandidateProgressStep);
    }
    const std::shared_ptr<PeerSession> session = weakSession.lock();
    if (!session || !session->pc) {
        return;  // the session ended meanwhile
    }
    // A candidate goes as soon as the offer or answer it belongs to is out, not after a fixed
    // wait: every moment it waits, the peer's connectivity checks wait with it.
    if (!session->descriptionSent) {
        session->heldCandidates.push_back(candidate);
        return;
    }
    sendCandidate(*session, candidate);
}

void SessionController::sendCandidate(const PeerSession& session, const Json& candidate) {
    Json data = Json::object();
    data["to"] = session.peerId.toStdString();
    data["from"] = selfId_.toStdString();
    data["candidate"] = Json{{"sdpMLineIndex", candidate.value("sdpMLineIndex", Json())},
                             {"sdpMid", candidate.value("sdpMid", Json())},
                             {"candidate", candidate.value("candidate", Json())}};
    data["session_id"] = session.sessionId.toStdString();
    signalling_->sendSignedSignal(QStringLiteral("candidate"), std::move(data));
}

void SessionController::sendHeldCandidates(const std::shared_ptr<PeerSession>& session) {
    session->descriptionSent = true;
    std::vector<Json> held = std::move(session->heldCandidates);
    session->heldCandidates.clear();
    for (const Json& candidate : held) {
        if (session->pc) {
            sendCandidate(*session, candidate);
        }
    }
}

void SessionController::onConnectionState(const std::shared_ptr<PeerConnection>& pc,
                                          PeerConnectionState state) {
    if (pc != peerConnection()) {
        return;  // a connection that was let go
    }
    switch (state) {
        case PeerConnectionState::Connected:
            setupTimer_.stop();
            progress_ = 1.0;
            if (router_ && router_->currentRoute() != QLatin1String(kControlPanelRoute) &&
                router_->hasRoute(QString::fromLatin1(kControlPanelRoute))) {
                router_->toNamed(QString::fromLatin1(kControlPanelRoute));
            }
            break;
        case PeerConnectionState::Connecting:
            progress_ = 0.8;
            break;
        case PeerConnectionState::Failed:
        case PeerConnectionState::Disconnected:
        case PeerConnectionState::Closed:
            // A connection that failed is as lost as one that was closed: the session ends here
            // too, instead of waiting for a hang-up that may never come.
            endLostSession();
            break;
        case PeerConnectionState::New:
            break;
    }
    AppLog::logger().debug("========== {} ===========",
                           peerConnectionStateName(state).toStdString());
    refresh();
}

void SessionController::endLostSession() {
    progress_ = 0.0;
    notify(session_notices::kTipTitle, session_notices::kConnectionLost);
    hangup(QStringLiteral("yes"));
}

void SessionController::onControlChannelState(const std::shared_ptr<PeerConnection>& pc,
                                              DataChannelState state) {
    // Commands travel only on the control channel: without it the session cannot go on.
    if (state == DataChannelState::Open && pc && pc == peerConnection()) {
        onControlChannelOpen();
        return;
    }
    if (state == DataChannelState::Closed && pc && pc == peerConnection()) {
        AppLog::logger().debug("control channel closed");
        endLostSession();
        refresh();
    }
}

void SessionController::onRemoteTrack(const RemoteTrack& track) {
    AppLog::logger().debug("onTrack {}", track.trackId.toStdString());
    if (track.kind == QLatin1String("video") && !track.streamIds.isEmpty()) {
        panel_->setRemoteVideoTrackId(track.trackId);
        panel_->setRemoteVideoShown(true);
    }
    refresh();
}

void SessionController::onDataChannel(const std::weak_ptr<PeerSession>& weakSession,
                                      std::shared_ptr<DataChannel> channel) {
    AppLog::logger().info("{}", channel->label().toStdString());
    const std::shared_ptr<PeerSession> session = weakSession.lock();
    if (!session || !session->pc) {
        return;  // the session ended meanwhile
    }
    if (channel->label() != kControlChannelLabel) {
        files_->acceptFileChannel(std::move(channel));
        return;
    }
    // Commands this side sends travel on the channel the peer made from now on.
    std::weak_ptr<DataChannel> weak = channel;
    channel->onStateChange = [this, weak](DataChannelState state) {
        const std::shared_ptr<DataChannel> peerChannel = weak.lock();
        if (state == DataChannelState::Open && peerChannel && peerChannel == controlChannel()) {
            chat_->sendSystemLine(session_notices::kConnected);
        }
    };
    channel->onText = [this](const QString& text) { commands_->handlePeerChannelMessage(text); };
    session->controlChannel = std::move(channel);
}

void SessionController::onControlChannelOpen() {
    chat_->sendSystemLine(session_notices::kConnected);
    sendLocalDeviceInfo();
}

QCoro::Task<std::shared_ptr<DataChannel>> SessionController::openFileChannel(QString label,
                                                                             QString* error) {
    const std::shared_ptr<PeerConnection> pc = peerConnection();
    if (!pc) {
        if (error) {
            *error = QStringLiteral("no session");
        }
        co_return std::shared_ptr<DataChannel>();
    }
    Json options = reliableChannelOptions(0);
    QCoro::Task<std::shared_ptr<DataChannel>> made =
        pc->createDataChannel(std::move(label), std::move(options), error);
    co_return co_await std::move(made);
}

}  // namespace app
