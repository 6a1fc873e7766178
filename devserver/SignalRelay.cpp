/*
 * Decides what follows from each signalling event and returns it as an Outcome of deliveries,
 * connections to close and a possible refusal; sending and closing are left to the caller. A
 * connection first names its device with "new", which bind records in m_connectionOfDevice and
 * m_deviceOfConnection, two maps that must mirror each other. Messages relayed by "to" also note
 * their session in m_sessionPeers, where "bye" and closed look for the other side.
 */
#include "devserver/SignalRelay.h"

#include <QSet>

#include "devserver/SignalMessage.h"

namespace devserver {

namespace {

// "new" and "bye" are left out on purpose of the set: receive handles them separately, because
// neither carries its destination in "to".
bool isRelayedByTarget(const QString& type) {
    static const QSet<QString> kTypes = {
        QStringLiteral("auth"),   QStringLiteral("authFail"),  QStringLiteral("offer"),
        QStringLiteral("answer"), QStringLiteral("candidate"),
    };
    return kTypes.contains(type);
}

}  // namespace

// Marks the outcome as refused and queues an "error" frame for the sender. It reads type and
// target from the outcome, so callers set what they know beforehand. A frame that could not be
// read is reported with an empty type.
void SignalRelay::refuse(Outcome* outcome, ConnectionId sender, const QString& reason,
                         qint64 nowMs) const {
    outcome->refusal = reason;
    Json data = Json::object();
    data["type"] = toStd(outcome->type);
    data["reason"] = toStd(reason);
    if (!outcome->target.isEmpty()) {
        data["target"] = toStd(outcome->target);
    }
    outcome->deliveries.append({sender, serverSignalText(QStringLiteral("error"), data, nowMs)});
}

SignalRelay::Outcome SignalRelay::receive(ConnectionId sender, const QByteArray& text,
                                          qint64 nowMs) {
    Outcome outcome;
    QString error;
    const auto message = readSignalMessage(text, &error);
    if (!message) {
        refuse(&outcome, sender, error, nowMs);
        return outcome;
    }
    outcome.type = message->type;
    const Json& data = message->data;
    if (message->type == QLatin1String("new")) {
        return bind(sender, data, nowMs, std::move(outcome));
    }

    const bool byTarget = isRelayedByTarget(message->type);
    const bool isBye = message->type == QLatin1String("bye");
    if (!byTarget && !isBye) {
        refuse(&outcome, sender, QStringLiteral("unknown message type"), nowMs);
        return outcome;
    }
    // Apart from "new", a known message type needs a binding, because "from" is checked against
    // the bound device.
    const QString self = deviceOf(sender);
    if (self.isEmpty()) {
        refuse(&outcome, sender, QStringLiteral("not registered: send \"new\" first"), nowMs);
        return outcome;
    }
    // A missing "from" gives std::nullopt, which differs from any text, so it is refused like a
    // wrong one.
    if (deviceIdField(data, "from") != self) {
        refuse(&outcome, sender,
               QStringLiteral("\"from\" is not the device of this connection (%1)").arg(self),
               nowMs);
        return outcome;
    }
    // Optional for messages relayed by "to", where it just lets the session be remembered, but
    // required for "bye".
    const auto sessionId = deviceIdField(data, "session_id");

    if (byTarget) {
        const auto target = deviceIdField(data, "to");
        if (!target) {
            refuse(&outcome, sender, QStringLiteral("no \"to\""), nowMs);
            return outcome;
        }
        outcome.target = *target;
        outcome = relay(sender, *target, text, nowMs, std::move(outcome));
        // A session is noted after a successful relay, so a message to an absent device leaves no
        // entry. An answer gives the pair in the opposite order to its offer, which works because
        // otherPeer and closed look at both positions.
        if (!outcome.refused() && sessionId) {
            m_sessionPeers.insert(*sessionId, {self, *target});
        }
        return outcome;
    }

    // "bye": to the other device of the session.
    if (!sessionId) {
        refuse(&outcome, sender, QStringLiteral("no \"session_id\""), nowMs);
        return outcome;
    }
    const auto peer = otherPeer(*sessionId, self);
    if (!peer) {
        refuse(&outcome, sender,
               QStringLiteral("session %1 does not include %2").arg(*sessionId, self), nowMs);
        return outcome;
    }
    // The session ends even if the relay below finds the peer gone. Erasing it also keeps a later
    // closed from sending "leave" for it.
    m_sessionPeers.remove(*sessionId);
    outcome.target = *peer;
    return relay(sender, *peer, text, nowMs, std::move(outcome));
}

// Passes the sender's bytes on unchanged. The outcome comes in by value and goes back out, so the
// type and target set by receive are kept, also in a refusal.
SignalRelay::Outcome SignalRelay::relay(ConnectionId sender, const QString& target,
                                        const QByteArray& text, qint64 nowMs,
                                        Outcome outcome) const {
    const auto connection = connectionOf(target);
    if (!connection) {
        refuse(&outcome, sender, QStringLiteral("target not connected"), nowMs);
        return outcome;
    }
    outcome.deliveries.append({*connection, text});
    return outcome;
}

SignalRelay::Outcome SignalRelay::bind(ConnectionId sender, const Json& data, qint64 nowMs,
                                       Outcome outcome) {
    // "name" counts only when "id" is absent, empty or of another type.
    auto id = deviceIdField(data, "id");
    if (!id) {
        id = deviceIdField(data, "name");
    }
    if (!id) {
        refuse(&outcome, sender, QStringLiteral("\"new\" names no device ID in \"id\""), nowMs);
        return outcome;
    }
    outcome.target = *id;
    // This connection spoke for another device before: that binding ends.
    const QString previous = m_deviceOfConnection.value(sender);
    // A repeated "new" with the same ID keeps its binding. Otherwise previous still belongs to
    // this sender, since a replaced connection loses its entry in m_deviceOfConnection, so the
    // removal cannot hit another connection's binding.
    if (!previous.isEmpty() && previous != *id) {
        m_connectionOfDevice.remove(previous);
    }
    // The device had another connection: the newer one replaces it.
    const auto old = connectionOf(*id);
    // If device 7 is on connection 1 and connection 2 sends "new" for 7, connection 1 loses its
    // entry and is listed in closes. When closed is called for connection 1 later, it finds no
    // device and leaves the new binding alone.
    if (old && *old != sender) {
        m_deviceOfConnection.remove(*old);
        outcome.closes.append(*old);
    }
    m_connectionOfDevice.insert(*id, sender);
    m_deviceOfConnection.insert(sender, *id);

    Json others = Json::array();
    // bindings returns a sorted map, so the peer IDs are listed in a stable order. The reply goes
    // to the sender alone; devices already connected are not told.
    const auto all = bindings();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key() != *id) {
            others.push_back(toStd(it.key()));
        }
    }
    Json peers = Json::object();
    peers["id"] = toStd(*id);
    peers["peers"] = std::move(others);
    outcome.deliveries.append({sender, serverSignalText(QStringLiteral("peers"), peers, nowMs)});
    return outcome;
}

SignalRelay::Outcome SignalRelay::closed(ConnectionId connection, qint64 nowMs) {
    Outcome outcome;
    // take reads and removes the entry in one step. Together with the removal below, the device is
    // out of both maps before the sessions are walked, so a session of a device with itself finds
    // no connection to notify.
    const QString device = m_deviceOfConnection.take(connection);
    if (device.isEmpty()) {
        return outcome;  // never bound, or already replaced by a newer connection
    }
    m_connectionOfDevice.remove(device);
    outcome.target = device;
    // Holds the peers already notified. If devices 7 and 9 share two sessions and 7 closes, 9 gets
    // one "leave" and both sessions are erased.
    QSet<QString> told;
    for (auto it = m_sessionPeers.begin(); it != m_sessionPeers.end();) {
        const auto& [first, second] = it.value();
        if (first != device && second != device) {
            ++it;
            continue;
        }
        const QString peer = first == device ? second : first;
        const auto peerConnection = connectionOf(peer);
        if (peerConnection && !told.contains(peer)) {
            told.insert(peer);
            outcome.deliveries.append(
                {*peerConnection, serverSignalText(QStringLiteral("leave"), toStd(device), nowMs)});
        }
        // erase returns the next entry, so the iterator is advanced by hand only for sessions that
        // stay.
        it = m_sessionPeers.erase(it);
    }
    return outcome;
}

// Addresses bound connections only; one that has not sent "new" gets no keepalive. All receive the
// same text with the same time.
SignalRelay::Outcome SignalRelay::keepalive(qint64 nowMs) const {
    Outcome outcome;
    outcome.type = QStringLiteral("keepalive");
    const QByteArray text = serverSignalText(outcome.type, Json::object(), nowMs);
    for (auto it = m_deviceOfConnection.begin(); it != m_deviceOfConnection.end(); ++it) {
        outcome.deliveries.append({it.key(), text});
    }
    return outcome;
}

// An empty result means the connection is not bound. That is unambiguous because deviceIdField
// gives no empty IDs, so bind cannot store one.
QString SignalRelay::deviceOf(ConnectionId connection) const {
    return m_deviceOfConnection.value(connection);
}

std::optional<SignalRelay::ConnectionId> SignalRelay::connectionOf(const QString& deviceId) const {
    const auto it = m_connectionOfDevice.find(deviceId);
    if (it == m_connectionOfDevice.end()) {
        return std::nullopt;
    }
    return it.value();
}

QMap<QString, SignalRelay::ConnectionId> SignalRelay::bindings() const {
    QMap<QString, ConnectionId> sorted;
    for (auto it = m_connectionOfDevice.begin(); it != m_connectionOfDevice.end(); ++it) {
        sorted.insert(it.key(), it.value());
    }
    return sorted;
}

// Uses the remembered pair if there is one and otherwise reads the two devices from the session
// ID: for "7-9", device 7 gets 9 and device 9 gets 7. A "bye" can thus be routed without a noted
// session.
std::optional<QString> SignalRelay::otherPeer(const QString& sessionId,
                                              const QString& deviceId) const {
    QPair<QString, QString> peers;
    if (const auto it = m_sessionPeers.find(sessionId); it != m_sessionPeers.end()) {
        peers = it.value();
    } else {
        // The first hyphen splits, so "7-9-2" gives "7" and "9-2". No hyphen, or one at the very
        // start, leaves no first device.
        const qsizetype hyphen = sessionId.indexOf(QLatin1Char('-'));
        if (hyphen <= 0) {
            return std::nullopt;
        }
        peers = {sessionId.left(hyphen), sessionId.mid(hyphen + 1)};
    }
    // Only a device of the pair gets an answer. For an outsider, or when the other half is empty,
    // the result is std::nullopt, which receive turns into a refusal.
    if (peers.first == deviceId && !peers.second.isEmpty()) {
        return peers.second;
    }
    if (peers.second == deviceId && !peers.first.isEmpty()) {
        return peers.first;
    }
    return std::nullopt;
}

}  // namespace devserver
