// The signalling server's rules, free of sockets: which device each connection speaks for, which
// two devices take part in each session, and what the server sends (and to whom) for each
// received frame, each closed connection and each keepalive round.
//
//   "new"                                 binds the connection to data "id" (else "name"); a
//                                         device bound elsewhere loses its old connection; the
//                                         sender gets "peers" with the other bound IDs
//   "auth" "authFail" "offer" "answer"    relayed unchanged to the connection of data "to"
//   "candidate"
//   "bye"                                 relayed unchanged to the other device of the session
//                                         named by data "session_id"
//   a bound connection closes             "leave" (data: the device ID) to every device that
//                                         shares a session with it
//
// Every relayed frame must come from a bound connection and carry that connection's device ID in
// data "from". A frame that breaks a rule is answered with "error" to its sender, data
// {"type", "reason", "target"?}, and goes nowhere else.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

#include "devserver/Json.h"

namespace devserver {

class SignalRelay {
public:
    using ConnectionId = quint64;

    struct Delivery {
        ConnectionId to = 0;
        QByteArray text;
    };

    // What the server does after one event.
    struct Outcome {
        QList<Delivery> deliveries;
        QList<ConnectionId> closes;  // connections replaced by a newer one of the same device
        QString type;                // the received message's type; empty when unreadable
        QString target;              // the device the message was meant for, when it names one
        QString refusal;             // why the message was refused; empty when it was not

        bool refused() const { return !refusal.isEmpty(); }
    };

    Outcome receive(ConnectionId sender, const QByteArray& text, qint64 nowMs);
    Outcome closed(ConnectionId connection, qint64 nowMs);
    // One "keepalive" to every bound connection.
    Outcome keepalive(qint64 nowMs) const;

    // The device a connection speaks for; empty when it has not sent "new".
    QString deviceOf(ConnectionId connection) const;
    std::optional<ConnectionId> connectionOf(const QString& deviceId) const;
    // Device ID → connection, sorted by ID.
    QMap<QString, ConnectionId> bindings() const;

    // The other device of a session: the one remembered from its messages, else the session ID
    // read as "<host ID>-<controlling ID>".
    std::optional<QString> otherPeer(const QString& sessionId, const QString& deviceId) const;

private:
    Outcome bind(ConnectionId sender, const Json& data, qint64 nowMs, Outcome outcome);
    Outcome relay(ConnectionId sender, const QString& target, const QByteArray& text, qint64 nowMs,
                  Outcome outcome) const;
    void refuse(Outcome* outcome, ConnectionId sender, const QString& reason, qint64 nowMs) const;

    QHash<QString, ConnectionId> m_connectionOfDevice;
    QHash<ConnectionId, QString> m_deviceOfConnection;
    QHash<QString, QPair<QString, QString>> m_sessionPeers;  // session ID → its two device IDs
};

}  // namespace devserver
