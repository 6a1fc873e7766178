/*
 * Builds the text of outgoing signalling messages and reads incoming ones. A sender passes the
 * same data and ts to signingInput and, once that is signed, to signedMessageText; another ts in
 * the second call would not match the signature. Reading checks the shape step by step and stops
 * at the first reason to refuse.
 */
#include "app/session/signalling/SignedMessage.h"

#include "app/core/json/BoundedJson.h"
#include "app/core/json/JsonFields.h"

namespace app {

QString messageTimestamp(qint64 microsecondsSinceEpoch) {
    // The division drops the part below a millisecond: 1999 microseconds give "1".
    return QString::number(microsecondsSinceEpoch / 1000);
}

std::string signingInput(const Json& data, const QString& ts) {
    // This dump must stay without indentation, like the one in signedMessageText, or the signed
    // bytes would differ from the sent ones.
    return data.dump() + ts.toStdString();
}

std::string signedMessageText(const QString& type, const Json& data, const QString& ts,
                              const QString& sign) {
    Json message = Json::object();
    message["type"] = type.toStdString();
    message["data"] = data;
    message["ts"] = ts.toStdString();
    message["sign"] = sign.toStdString();
    return message.dump();
}

std::optional<ReceivedMessage> readMessage(const QByteArray& text, QString* error) {
    const auto refuse = [error](const QString& reason) -> std::optional<ReceivedMessage> {
        if (error) {
            *error = reason;
        }
        return std::nullopt;
    };
    BoundedJson read = parseBoundedJson(text);
    if (!read.ok()) {
        return refuse(QString::fromStdString(read.faultText()));
    }
    Json& message = read.value;
    if (!message.is_object()) {
        return refuse(QStringLiteral("not a JSON object"));
    }
    std::optional<QString> type = textField(message, "type");
    if (!type) {
        return refuse(QStringLiteral("no \"type\" text"));
    }
    const auto data = message.find("data");
    // A message without "data" is accepted and carries a null Json.
    return ReceivedMessage{std::move(*type), data == message.end() ? Json() : std::move(*data)};
}

}  // namespace app
