// One chat line of a session, as it travels in "newMessage": {"idFrom", "idTo", "timestamp",
// "content", "type"} in this order.
#pragma once

#include <QString>
#include <optional>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

struct ChatMessage {
    QString idFrom;
    QString idTo;
    // Milliseconds since the epoch, as decimal digits.
    QString timestamp;
    // The text, an image URL or a sticker name.
    QString content;
    // 0 text, 1 image by URL, anything else a sticker named by the content.
    int type = 0;

    bool operator==(const ChatMessage&) const = default;
};

Json chatMessageJson(const ChatMessage& message);
// Nothing unless the four texts are texts and "type" is an integer.
std::optional<ChatMessage> readChatMessage(const Json& data);
// A line the system itself sends: type 0, stamped with the given time.
ChatMessage systemChatLine(const QString& from, const QString& to, qint64 nowMs,
                           const QString& text);

}  // namespace app
