// The signalling server's message: {"type", "data", "ts", "sign"}, where "sign" is the signature
// of the compact JSON text of "data" immediately followed by "ts". The text that is signed is
// exactly the text that is sent.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

// The sending time: milliseconds since the epoch as decimal text.
QString messageTimestamp(qint64 microsecondsSinceEpoch);

// What is signed: the compact JSON text of data, then ts.
std::string signingInput(const Json& data, const QString& ts);

// The message's JSON text, keys in the order type, data, ts, sign.
std::string signedMessageText(const QString& type, const Json& data, const QString& ts,
                              const QString& sign);

// A received message: its "type" and "data" (the rest is not read). Nothing, and the reason in
// *error when given, when the text is not a JSON object with a text "type" or nests too deep.
struct ReceivedMessage {
    QString type;
    Json data;
};
std::optional<ReceivedMessage> readMessage(const QByteArray& text, QString* error = nullptr);

}  // namespace app
