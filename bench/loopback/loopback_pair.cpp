/*
 * Joins two peer connections by making each media channel call look synchronous: callAndWait sends
 * it and runUntil turns the event loop until the answer is in. connectBoth opens both ends, then
 * trades offer and answer. Events keep arriving during those waits, so onEvent collects candidates
 * and connected states while the negotiation is still under way. forwardCandidates holds the
 * candidates back until both descriptions are set.
 */
#include "bench/loopback/loopback_pair.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <optional>

#include "plugins/media/media_channel.h"

namespace loopback {

namespace method = app::media::method;
namespace event = app::media::event;

telmora::MethodResult callAndWait(telmora::Messenger& messenger, const QString& method,
                                  const QVariantMap& arguments, int timeoutMs) {
    std::optional<telmora::MethodResult> answer;
    messenger.invokeMethod(app::media::kChannel, method, arguments,
                           [&answer](const telmora::MethodResult& result) { answer = result; });
    // A timeout comes back as a failure result like that of a refused call, so callers need only
    // test ok().
    if (!runUntil([&answer] { return answer.has_value(); }, timeoutMs)) {
        return telmora::MethodResult::failure(QStringLiteral("no answer to %1").arg(method));
    }
    return *answer;
}

// Tests done() before the deadline, so a condition met in the same pass as the timeout still
// counts as success. Other handlers run inside this call and may change the caller's state.
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QTimer deadline;
    deadline.setSingleShot(true);
    // The running timer also ends the wait below, so an idle loop still gets back to the deadline
    // check.
    deadline.start(timeoutMs);
    while (!done()) {
        if (!deadline.isActive()) {
            return false;
        }
        // Sleeps until something happens (the deadline at the latest), as an event loop does:
        // QCoreApplication::processEvents with a time never waits, it spins.
        QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents |
                                                           QEventLoop::WaitForMoreEvents);
    }
    return true;
}

LoopbackPair::LoopbackPair(telmora::Messenger& messenger) : messenger_(messenger) {
    QObject::connect(&messenger_, &telmora::Messenger::eventReceived, this,
                     [this](const QString& channel, const QString& name, const QVariant& payload) {
                         if (channel == app::media::kChannel) {
                             onEvent(name, payload.toMap());
                         }
                     });
}

LoopbackPair::~LoopbackPair() {
    // An id is empty when its connection was never created, as after an early failure in
    // connectBoth.
    for (const QString& id : {first_, second_}) {
        if (!id.isEmpty()) {
            callAndWait(messenger_, method::disposePeerConnection, {{"peerConnectionId", id}});
        }
    }
}

// Stores the id before the data channel is made, so the destructor disposes of the connection even
// when that second step fails.
QString LoopbackPair::open(QString* id, QString* channelId) {
    const telmora::MethodResult created =
        callAndWait(messenger_, method::createPeerConnection,
                    {{"configuration", QVariantMap{{"iceServers", QVariantList{}}}},
                     {"constraints", QVariantMap{}}});
    if (!created.ok()) {
        return created.error().message;
    }
    *id = created.value().toMap().value("peerConnectionId").toString();
    // The offer needs a data channel to carry the SCTP association that later channels share,
    // as the session's control channel does.
    const telmora::MethodResult channel =
        callAndWait(messenger_, method::createDataChannel,
                    {{"peerConnectionId", *id},
                     {"label", "control"},
                     {"options", QVariantMap{{"ordered", true}}}});
    if (!channel.ok()) {
        return channel.error().message;
    }
    *channelId = channel.value().toMap().value("dataChannelId").toString();
    return {};
}

QString LoopbackPair::connectBoth(int timeoutMs) {
    for (const auto& [id, channelId] :
         {std::pair{&first_, &firstChannel_}, std::pair{&second_, &secondChannel_}}) {
        if (QString error = open(id, channelId); !error.isEmpty()) {
            return error;
        }
    }
    // Yields nothing on failure, after logging the reason; an empty map still counts as success,
    // so the callers test the optional and not its contents.
    auto step = [this](const QString& name, const QString& id,
                       const QVariantMap& extra = {}) -> std::optional<QVariantMap> {
        QVariantMap arguments = extra;
        arguments.insert("peerConnectionId", id);
        const telmora::MethodResult result = callAndWait(messenger_, name, arguments);
        if (!result.ok()) {
            qWarning("%s: %s", qPrintable(name), qPrintable(result.error().message));
            return std::nullopt;
        }
        return result.value().toMap();
    };
    const auto offer = step(method::createOffer, first_);
    // The chain stops at the first failed step, so the second connection gets the offer only after
    // the first has set it locally.
    if (!offer || !step(method::setLocalDescription, first_, {{"description", *offer}}) ||
        !step(method::setRemoteDescription, second_, {{"description", *offer}})) {
        return QStringLiteral("the offer failed");
    }
    const auto answer = step(method::createAnswer, second_);
    if (!answer || !step(method::setLocalDescription, second_, {{"description", *answer}}) ||
        !step(method::setRemoteDescription, first_, {{"description", *answer}})) {
        return QStringLiteral("the answer failed");
    }
    // Candidates queued during the exchange go out here; later ones leave straight from onEvent.
    negotiated_ = true;
    forwardCandidates();
    // timeoutMs bounds only this wait; the ten callAndWait calls before it each have their default
    // limit of 20 s.
    if (!runUntil([this] { return firstConnected_ && secondConnected_; }, timeoutMs)) {
        return QStringLiteral("the connections did not connect");
    }
    return {};
}

// The connected flags are only ever set here, so a later drop does not clear them.
void LoopbackPair::onEvent(const QString& name, const QVariantMap& payload) {
    const QString id = payload.value("peerConnectionId").toString();
    // Until open() has stored the ids they are empty strings, which a payload without an id would
    // otherwise match.
    if (id.isEmpty() || (id != first_ && id != second_)) {
        return;
    }
    if (name == event::iceCandidate) {
        candidates_.push_back({id, payload.value("candidate").toMap()});
        forwardCandidates();
    } else if (name == event::connectionState && payload.value("state") == "connected") {
        (id == first_ ? firstConnected_ : secondConnected_) = true;
    }
    emit mediaEvent(name, payload);
}

void LoopbackPair::forwardCandidates() {
    // A candidate is only taken once its receiver has the remote description.
    if (!negotiated_) {
        return;
    }
    for (const auto& [from, candidate] : candidates_) {
        // The answer is dropped, so a refused candidate shows only if the pair then fails to
        // connect.
        messenger_.invokeMethod(app::media::kChannel, method::addCandidate,
                                QVariantMap{{"peerConnectionId", from == first_ ? second_ : first_},
                                            {"candidate", candidate}},
                                [](const telmora::MethodResult&) {});
    }
    candidates_.clear();
}

}  // namespace loopback
