/*
 * Turns a chat message into JSON and back, and builds text lines stamped with a given time.
 * Reading is all or nothing: a field that is absent or of the wrong kind yields no message, so
 * callers never see a half-filled one. The content and the IDs are taken as they come; judging
 * them is left to the caller.
 */
#include "app/session/chat/ChatMessage.h"

#include <cstdint>
#include <limits>

#include "app/core/json/JsonFields.h"

namespace app {

namespace {

// A whole number within the range of an int; a wider one would be cut to another value.
std::optional<int> intOf(const Json& value) {
    constexpr std::int64_t low = std::numeric_limits<int>::min();
    constexpr std::int64_t high = std::numeric_limits<int>::max();
    // Unsigned values are handled first because they also pass as integers below, where reading
    // one above the signed 64-bit range would wrap: 18446744073709551615 would turn into -1 and be
    // accepted.
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(high) ? std::optional(static_cast<int>(number))
                                                          : std::nullopt;
    }
    // Refuses fractions, texts and booleans; 1.0 is refused as well, since it is held as a
    // floating-point number.
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    const std::int64_t number = value.get<std::int64_t>();
    return number >= low && number <= high ? std::optional(static_cast<int>(number)) : std::nullopt;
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
    const auto from = textField(data, "idFrom");
    const auto to = textField(data, "idTo");
    const auto timestamp = textField(data, "timestamp");
    const auto content = textField(data, "content");
    const auto typeField = data.find("type");
    // The iterator may only be dereferenced when the field was found; a missing type then fails
    // the check below just like an unusable one.
    const std::optional<int> type = typeField == data.end() ? std::nullopt : intOf(*typeField);
    if (!from || !to || !timestamp || !content || !type) {
        return std::nullopt;
    }
    return ChatMessage{*from, *to, *timestamp, *content, *type};
}

ChatMessage systemChatLine(const QString& from, const QString& to, qint64 nowMs,
                           const QString& text) {
    return ChatMessage{from, to, QString::number(nowMs), text, 0};
}

}  // namespace app
