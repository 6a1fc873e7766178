#include "app/session/signalling/SignedMessage.h"

namespace app {

QString messageTimestamp(qint64 microsecondsSinceEpoch) {
    return QString::number(microsecondsSinceEpoch / 1000);
}

std::string signingInput(const Json& data, const QString& ts) {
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

std::optional<ReceivedMessage> readMessage(const QByteArray& text) {
    const Json message = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!message.is_object()) {
        return std::nullopt;
    }
    const auto type = message.find("type");
    if (type == message.end() || !type->is_string()) {
        return std::nullopt;
    }
    const auto data = message.find("data");
    return ReceivedMessage{QString::fromStdString(type->get<std::string>()),
                           data == message.end() ? Json() : *data};
}

}  // namespace app
