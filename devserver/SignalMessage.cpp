/*
 * Turns received frames into a type and a data object, and builds the frames the server sends
 * itself. readSignalMessage checks from the outside in: the frame, then "type", then "data", and
 * the first failure sets *error. deviceIdField brings IDs to text, so 42 and "42" name the same
 * device.
 */
#include "devserver/SignalMessage.h"

namespace devserver {

std::optional<SignalMessage> readSignalMessage(const QByteArray& text, QString* error) {
    std::string fault;
    Json message = parseJson(text, &fault);
    if (message.is_discarded()) {
        *error = QStringLiteral("message is %1").arg(toQString(fault));
        return std::nullopt;
    }
    if (!message.is_object()) {
        *error = QStringLiteral("message is not a JSON object");
        return std::nullopt;
    }
    const auto type = message.find("type");
    if (type == message.end() || !type->is_string() || type->get<std::string>().empty()) {
        *error = QStringLiteral("message has no \"type\" text");
        return std::nullopt;
    }
    const auto data = message.find("data");
    if (data == message.end()) {
        *error = QStringLiteral("message has no \"data\"");
        return std::nullopt;
    }
    // Moved out, not copied: the frame itself is not needed any more.
    Json content = std::move(*data);
    // Undoes one layer of text: the string "{\"id\":5}" becomes an object with id 5. A string that
    // holds another JSON string fails the object check below.
    if (content.is_string()) {
        content =
            parseJson(QByteArray::fromStdString(content.get_ref<const std::string&>()), &fault);
        if (content.is_discarded()) {
            *error = QStringLiteral("\"data\" text is %1").arg(toQString(fault));
            return std::nullopt;
        }
    }
    if (!content.is_object()) {
        *error = QStringLiteral("\"data\" is not a JSON object");
        return std::nullopt;
    }
    // type still points into message here, because moving data out changed that member's value but
    // erased nothing.
    return SignalMessage{toQString(type->get<std::string>()), std::move(content)};
}

std::optional<QString> deviceIdField(const Json& data, const char* key) {
    const auto field = data.find(key);
    if (field == data.end()) {
        return std::nullopt;
    }
    // An empty string fails this test and the number tests below, so it ends as std::nullopt.
    if (field->is_string() && !field->get_ref<const std::string&>().empty()) {
        return toQString(field->get<std::string>());
    }
    // Unsigned first: a number past the signed range would otherwise wrap to a negative ID.
    if (field->is_number_unsigned()) {
        return QString::number(field->get<quint64>());
    }
    // Parsed whole numbers from 0 up are unsigned and were handled above, so from a frame this
    // takes the negative ones. Values such as 1.5 or 5.0 are floating point and give std::nullopt.
    if (field->is_number_integer()) {
        return QString::number(field->get<qint64>());
    }
    return std::nullopt;
}

// data need not be an object: SignalRelay::closed passes a plain device ID for "leave".
QByteArray serverSignalText(const QString& type, const Json& data, qint64 nowMsSinceEpoch) {
    Json message = Json::object();
    message["type"] = toStd(type);
    message["data"] = data;
    message["ts"] = std::to_string(nowMsSinceEpoch);
    message["sign"] = "";
    return dumpJson(message);
}

}  // namespace devserver
