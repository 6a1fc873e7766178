// Session set-up over signalling: the messages both sides exchange, the controlling side's
// connect, the host's check of "auth", and the end of a session by "bye" and "leave".
//
// Every message about a session acts only on the current session and only when it comes from
// that session's peer: a stale or forged message changes nothing.
#include <QPointer>
#include <QScopeGuard>

#include "app/core/api/Endpoints.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/session/auth/ConnPwdHash.h"
#include "app/session/controller/SessionController.h"
#include "app/session/controller/SessionNotices.h"
#include "app/session/setup/SessionRules.h"

namespace app {

namespace notices = session_notices;

QCoro::Task<> SessionController::handleSignallingMessage(ReceivedMessage message) {
    const Json& data = message.data;
    if (!addressedTo(data, selfId_)) {
        AppLog::logger().warn("signalling: \"{}\" for another device dropped",
                              message.type.toStdString());
        co_return;
    }
    const QString& type = message.type;
    if (carriesDataObject(type) && !data.is_object()) {
        AppLog::logger().warn("signalling: \"{}\" without a data object dropped",
                              type.toStdString());
        co_return;
    }
    if (type == QLatin1String("auth")) {
        co_await handleAuth(data);
    } else if (type == QLatin1String("authFail")) {
        qInfo("get authFail");
        // Only the device this side is connecting to can refuse it.
        if (callRole_ != CallRole::Calling || dataText(data, "from") != peerId_) {
            AppLog::logger().warn("signalling: authFail from another device dropped");
            co_return;
        }
        setupTimer_.stop();
        notify(notices::kConnectFailedTitle, dataText(data, "desc"));
    } else if (type == QLatin1String("offer")) {
        co_await handleOffer(data);
    } else if (type == QLatin1String("answer")) {
        co_await handleAnswer(data);
    } else if (type == QLatin1String("candidate")) {
        co_await handleCandidate(data);
    } else if (type == QLatin1String("leave")) {
        handleLeave(data.is_string() ? QString::fromStdString(data.get<std::string>()) : QString());
    } else if (type == QLatin1String("bye")) {
        handleBye(data);
    } else if (type == QLatin1String("error")) {
        AppLog::logger().debug("error response!{}", data.dump());
        // The device asked for is not there: the set-up waits for nothing any more.
        if (callRole_ == CallRole::Calling) {
            setupTimer_.stop();
        }
        notify(notices::kTipTitle, notices::kTargetOffline);
    }
    // "keepalive" moved the silence clock already; "peers" and other types are not used.
}

QCoro::Task<> SessionController::connectToDevice(QString peerId, QString typedPwd,
                                                 QString storedHash) {
    if (peerId.isEmpty()) {
        notify(notices::kTipTitle, notices::kNoDeviceId);
        co_return;
    }
    if (peerId == selfId_) {
        notify(notices::kTipTitle, notices::kOwnDevice);
        co_return;
    }
    if (!signalling_->isOpen() || selfId_.isEmpty()) {
        notify(notices::kTipTitle, notices::kSignallingClosed);
        co_return;
    }
    QPointer<SessionController> self(this);
    // A session still running is ended (with "bye") before the next one replaces it.
    if (sessionUnderWay()) {
        co_await hangup();
        if (!self) {
            co_return;
        }
    }
    peerId_ = peerId;
    const QString sessionId = sessionIdFor(peerId, selfId_);
    callRole_ = CallRole::Calling;
    const quint64 hangupsBefore = hangups_;
    const bool created = co_await createSession(sessionId);
    if (!self) {
        co_return;
    }
    if (!created && hangups_ != hangupsBefore) {
        co_return;  // the user hung up while the connection was being opened
    }
    if (!created) {
        callRole_ = CallRole::None;
        notify(notices::kConnectFailedTitle, notices::kSetupFailed);
        refresh();
        co_return;
    }
    QString proof = storedHash;
    if (!typedPwd.isEmpty()) {
        const std::optional<QString> hash = bcryptHash(typedPwd);
        if (!hash) {
            AppLog::logger().error("connect: the password could not be hashed");
            co_await hangup(QStringLiteral("yes"));
            co_return;
        }
        proof = *hash;
    }
    Json auth = Json::object();
    auth["to"] = peerId.toStdString();
    auth["from"] = selfId_.toStdString();
    auth["cryptConnPwd"] = proof.toStdString();
    auth["session_id"] = sessionId.toStdString();
    setupTimer_.start();
    co_await signalling_->sendSignedSignal(QStringLiteral("auth"), std::move(auth));
    AppLog::logger().info("connectPeer");
}

DeviceRecord SessionController::makeOwnDeviceInfo(bool withPasswordHash) {
    const DeviceInfo info = deviceInfo_();
    DeviceRecord record;
    record.uuid = appController_.thisDevice().uuid;
    record.connId = selfId_.toStdString();
    if (withPasswordHash) {
        if (const std::optional<QString> hash = bcryptHash(connPwd_)) {
            record.cryptConnPwd = hash->toStdString();
        }
    }
    record.name = info.name;
    record.hostName = info.hostName;
    record.home = info.homeFolder;
    record.platform = info.platform;
    return record;
}

QCoro::Task<bool> SessionController::createSession(QString sessionId) {
    if (callRole_ == CallRole::Calling) {
        // Binds this device to its own account, with the hash that lets the user come back to
        // it later; the answer is not used.
        api::createMyDevice(api_, makeOwnDeviceInfo(true), QStringLiteral("calling"));
    }
    QPointer<SessionController> self(this);
    pendingSessionId_ = sessionId;
    const quint64 hangupsBefore = hangups_;
    std::shared_ptr<PeerSession> session = co_await openPeerConnection(peerId_, sessionId);
    if (!self) {
        co_return false;
    }
    if (pendingSessionId_ == sessionId) {
        pendingSessionId_.clear();
    }
    if (!session) {
        co_return false;
    }
    if (hangups_ != hangupsBefore) {
        // Hung up while the connection was being opened: it is let go unused.
        std::shared_ptr<PeerConnection> pc = std::move(session->pc);
        session->pc.reset();
        session->controlChannel.reset();
        co_await releasePeerConnection(pc);
        co_return false;
    }
    // Candidates that came while the connection was being opened were kept under the session
    // ID; they go with the session that replaces that entry.
    if (const auto early = sessions_.find(sessionId); early != sessions_.end()) {
        if (early->second != session) {
            for (Json& candidate : early->second->candidates) {
                session->candidates.push_back(std::move(candidate));
            }
        }
    }
    sessions_[sessionId] = session;
    AppLog::logger().debug("session created");
    setProgress(0.1);
    co_return true;
}

QCoro::Task<bool> SessionController::sendAuthFail(QString to, QString desc) {
    Json data = Json::object();
    data["to"] = to.toStdString();
    data["from"] = selfId_.toStdString();
    data["desc"] = desc.toStdString();
    co_return co_await signalling_->sendSignedSignal(QStringLiteral("authFail"), std::move(data));
}

QCoro::Task<> SessionController::handleAuth(Json data) {
    AppLog::logger().debug("auth to connect");
    const QString from = dataText(data, "from");
    const QString sessionId = dataText(data, "session_id");
    if (from.isEmpty() || from == selfId_) {
        AppLog::logger().warn("auth without a peer dropped");
        co_return;
    }
    const AttemptVerdict verdict = attemptLog_.admitAttempt(from);
    warnIfGuessing();
    if (!verdict.isAllow) {
        co_await sendAuthFail(from, verdict.desc);
        co_return;
    }
    // Bcrypt is slow by design: it runs on a worker while this thread goes on serving the window
    // and other messages, which may meanwhile end the peer's attempt or start a newer one.
    const QString checkedPwd = connPwd_;
    const quint64 ticket = ++checkTickets_;
    pendingChecks_[from] = PendingCheck{ticket, sessionId};
    QPointer<SessionController> self(this);
    const std::optional<bool> checked =
        co_await awaitCheck(checkConnPwd_(checkedPwd, dataText(data, "cryptConnPwd")));
    if (!self) {
        co_return;
    }
    const bool stillWanted = takePendingCheck(from, ticket);
    if (!checked) {
        AppLog::logger().warn("auth: the password check gave no result");
        co_return;
    }
    // A proof of a password that was replaced during the check proves nothing any more.
    if (!*checked || checkedPwd != connPwd_) {
        // A guess counts even when its peer is gone: it was a guess all the same.
        attemptLog_.recordFailedAttempt(from);
        warnIfGuessing();
        if (stillWanted) {
            co_await sendAuthFail(from, notices::kWrongPassword);
        }
        co_return;
    }
    attemptLog_.recordRightAttempt();
    if (!stillWanted) {
        AppLog::logger().debug("auth of a peer that hung up or asked again dropped");
        co_return;
    }
    // The controlling side names the session after both devices; any other name is not one of
    // its sessions.
    if (sessionId != sessionIdFor(selfId_, from)) {
        AppLog::logger().warn("auth with a foreign session ID dropped");
        co_return;
    }
    AppLog::logger().debug("serviceIsOpen {}", hostService_->serviceIsOpen());
    if (!hostService_->serviceIsOpen()) {
        co_await sendAuthFail(from, notices::kServiceOff);
        if (!self) {
            co_return;
        }
        // The local user decides whether the service starts; the peer may try again then.
        co_await hostService_->start(HostService::Start::AlwaysAsk);
        co_return;
    }
    // Two peers opening a session at once would both take the one peer connection.
    if (bindingPeer_) {
        co_await sendAuthFail(from, notices::kHostBusy);
        co_return;
    }
    bindingPeer_ = true;
    const auto bound = qScopeGuard([self] {
        if (self) {
            self->bindingPeer_ = false;
        }
    });
    // The peer is bound only now that its proof was accepted.
    if (sessionUnderWay()) {
        co_await hangup();
        if (!self) {
            co_return;
        }
    }
    peerId_ = from;
    callRole_ = CallRole::Called;
    const bool created = co_await createSession(sessionId);
    if (!self) {
        co_return;
    }
    if (!created) {
        callRole_ = CallRole::None;
        refresh();
        co_return;
    }
    setupTimer_.start();
    co_await sendOffer(currentSession_);
    if (!self) {
        co_return;
    }
    refresh();
}

void SessionController::warnIfGuessing() {
    if (attemptLog_.takeGuessingWarning()) {
        AppLog::logger().warn("auth: password attempts look like guessing");
        notify(notices::kGuessingTitle, notices::kGuessingText);
    }
}

bool SessionController::takePendingCheck(const QString& peerId, quint64 ticket) {
    const auto pending = pendingChecks_.find(peerId);
    if (pending == pendingChecks_.end() || pending->second.ticket != ticket) {
        return false;
    }
    pendingChecks_.erase(pending);
    return true;
}

void SessionController::dropPendingCheck(const QString& peerId, const QString& sessionId) {
    const auto pending = pendingChecks_.find(peerId);
    if (pending != pendingChecks_.end() &&
        (sessionId.isEmpty() || pending->second.sessionId == sessionId)) {
        pendingChecks_.erase(pending);
    }
}

bool SessionController::isCurrentSessionMessage(const Json& data) const {
    return currentSession_ && currentSession_->pc &&
           dataText(data, "session_id") == currentSession_->sessionId &&
           dataText(data, "from") == currentSession_->peerId;
}

QCoro::Task<std::shared_ptr<PeerSession>> SessionController::applyRemoteDescription(Json data,
                                                                                    QString kind) {
    const std::optional<Json> description =
        sessionDescriptionFrom(data.value("description", Json()));
    if (!isCurrentSessionMessage(data) || !description) {
        AppLog::logger().warn("{} outside the current session dropped", kind.toStdString());
        co_return std::shared_ptr<PeerSession>();
    }
    std::shared_ptr<PeerSession> session = currentSession_;
    std::shared_ptr<PeerConnection> pc = session->pc;
    QPointer<SessionController> self(this);
    const MediaReply applied = co_await pc->setRemoteDescription(*description);
    if (!self || session->pc != pc) {
        co_return std::shared_ptr<PeerSession>();  // the session ended meanwhile
    }
    if (!applied) {
        AppLog::logger().error("{}: {}", kind.toStdString(), applied.error.toStdString());
        co_return std::shared_ptr<PeerSession>();
    }
    session->remoteDescriptionSet = true;
    co_return session;
}

QCoro::Task<> SessionController::handleOffer(Json data) {
    QPointer<SessionController> self(this);
    std::shared_ptr<PeerSession> session =
        co_await applyRemoteDescription(data, QStringLiteral("offer"));
    if (!self || !session) {
        co_return;
    }
    co_await sendAnswer(session, dataText(data, "media"));
    if (!self) {
        co_return;
    }
    co_await addQueuedCandidates(session);
}

QCoro::Task<> SessionController::handleAnswer(Json data) {
    QPointer<SessionController> self(this);
    // The session the answer is for, when it is one of the current session's peer.
    const std::shared_ptr<PeerSession> answered =
        isCurrentSessionMessage(data) ? currentSession_ : nullptr;
    std::shared_ptr<PeerSession> session =
        co_await applyRemoteDescription(std::move(data), QStringLiteral("answer"));
    if (!self) {
        co_return;
    }
    if (!session) {
        // An answer of the peer that could not be applied still ends the wait for it.
        if (answered && answered->pc && answered->offerInFlight) {
            co_await settleOffer(answered);
        }
        co_return;
    }
    co_await addQueuedCandidates(session);
    if (self) {
        co_await settleOffer(session);
    }
}

QCoro::Task<> SessionController::addQueuedCandidates(std::shared_ptr<PeerSession> session) {
    std::vector<Json> queued = std::move(session->candidates);
    session->candidates.clear();
    for (Json& candidate : queued) {
        if (!session->pc) {
            co_return;
        }
        // Each addition is started in order; a failure is logged by the media reply's owner.
        std::shared_ptr<PeerConnection> pc = session->pc;
        pc->addCandidate(std::move(candidate));
    }
}

QCoro::Task<> SessionController::handleCandidate(Json data) {
    const std::optional<Json> candidate = iceCandidateFrom(data.value("candidate", Json()));
    if (!candidate) {
        AppLog::logger().warn("signalling: candidate dropped: not a candidate");
        co_return;
    }
    const QString sessionId = dataText(data, "session_id");
    const QString from = dataText(data, "from");
    if (isCurrentSessionMessage(data)) {
        std::shared_ptr<PeerSession> session = currentSession_;
        if (!session->remoteDescriptionSet) {
            session->candidates.push_back(*candidate);
            co_return;
        }
        std::shared_ptr<PeerConnection> pc = session->pc;
        const MediaReply added = co_await pc->addCandidate(*candidate);
        if (!added) {
            AppLog::logger().warn("candidate: {}", added.error.toStdString());
        }
        co_return;
    }
    // A candidate of the session whose connection is being opened right now is kept for it.
    if (!pendingSessionId_.isEmpty() && sessionId == pendingSessionId_ && from == peerId_) {
        std::shared_ptr<PeerSession>& early = sessions_[sessionId];
        if (!early) {
            early = std::make_shared<PeerSession>(PeerSession{from, sessionId, nullptr, {}});
        }
        early->candidates.push_back(*candidate);
        co_return;
    }
    AppLog::logger().debug("candidate outside the current session dropped");
}

void SessionController::handleBye(const Json& data) {
    const QString sessionId = dataText(data, "session_id");
    const QString from = dataText(data, "from");
    // A peer that hangs up while its password is being checked gets no session.
    dropPendingCheck(from, sessionId);
    const auto stored = sessions_.find(sessionId);
    if (stored == sessions_.end() || stored->second->peerId != from) {
        AppLog::logger().debug("bye outside this device's sessions dropped");
        return;
    }
    if (stored->second == currentSession_) {
        // The peer ended the session; it needs no "bye" back.
        currentSession_->byeSent = true;
        hangup(QStringLiteral("yes"));
    }
    AppLog::logger().debug("bye: {}", sessionId.toStdString());
    sessions_.erase(sessionId);
}

void SessionController::handleLeave(const QString& peerId) {
    if (peerId.isEmpty()) {
        return;
    }
    dropPendingCheck(peerId);
    // The peer of the running session is gone from the signalling server (its program ended):
    // its side of the connection will never answer again.
    if (currentSession_ && currentSession_->peerId == peerId && currentSession_->pc) {
        endLostSession();
    }
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        it = sessionInvolves(it->first, peerId) ? sessions_.erase(it) : std::next(it);
    }
}

QCoro::Task<bool> SessionController::sendBye(QString sessionId) {
    Json data = Json::object();
    data["session_id"] = sessionId.toStdString();
    data["from"] = selfId_.toStdString();
    co_return co_await signalling_->sendSignedSignal(QStringLiteral("bye"), std::move(data));
}

void SessionController::onSetupTimeout() {
    if (!currentSession_ || progress_ >= 1.0) {
        return;
    }
    AppLog::logger().warn("session {} not connected in time",
                          currentSession_->text().toStdString());
    if (callRole_ == CallRole::Calling) {
        notify(notices::kConnectFailedTitle, notices::kSetupTimedOut);
    }
    hangup();
}

}  // namespace app
