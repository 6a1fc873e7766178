// The messages on the signalling socket: one JSON object per text frame,
// {"type", "data", "ts", "sign"}. The server reads "type" and "data" only and relays the frame's
// text unchanged, so the sender's signature over "data" and "ts" reaches the peer intact.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "devserver/Json.h"

namespace devserver {

struct SignalMessage {
    QString type;
    Json data;  // always an object
};

// Reads one received frame. "data" may travel as an object or as the JSON text of an object.
// Anything else gives std::nullopt and a reason in *error.
std::optional<SignalMessage> readSignalMessage(const QByteArray& text, QString* error);

// A device ID field of data: text, or a whole number written as text; std::nullopt when absent,
// empty or of another type.
std::optional<QString> deviceIdField(const Json& data, const char* key);

// A frame the server sends itself: {"type", "data", "ts": milliseconds as text, "sign": ""}.
QByteArray serverSignalText(const QString& type, const Json& data, qint64 nowMsSinceEpoch);

}  // namespace devserver
