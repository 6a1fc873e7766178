#include "app/session/chat/ChatMessage.h"

namespace app {

namespace {

std::optional<QString> textOf(const Json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

Json chatMessageJson(const ChatMessage& message) {
    Json json = Json::object();
    json["idFrom"] = message.idFrom.toStdString();
    json["idTo"] = message.idTo.toStdString();
    json["timestamp"] = message.timestamp.toStdString();
    json["content"] = message.content.toStdString();
    json["type"] = message.type;
    return json;
}

std::optional<ChatMessage> readChatMessage(const Json& data) {
    if (!data.is_object()) {
        return std::nullopt;
    }
    const auto from = textOf(data, "idFrom");
    const auto to = textOf(data, "idTo");
    const auto timestamp = textOf(data, "timestamp");
    const auto content = textOf(data, "content");
    const auto type = data.find("type");
    if (!from || !to || !timestamp || !content || type == data.end() ||
        !type->is_number_integer()) {
        return std::nullopt;
    }
    return ChatMessage{*from, *to, *timestamp, *content, type->get<int>()};
}

ChatMessage systemChatLine(const QString& from, const QString& to, qint64 nowMs,
                           const QString& text) {
    return ChatMessage{from, to, QString::number(nowMs), text, 0};
}

}  // namespace app
