#include "app/session/chat/SessionChat.h"

#include "app/core/logging/AppLog.h"

namespace app {

SessionChat::SessionChat(SessionChatLinks links, QObject* parent)
    : QObject(parent), links_(std::move(links)) {}

void SessionChat::receive(const Json& data) {
    const std::optional<ChatMessage> message = readChatMessage(data);
    if (!message) {
        AppLog::logger().debug("newMessage: not a chat message");
        return;
    }
    links_.notify(QStringLiteral("收到消息"), message->content);
    messages_.prepend(*message);
    emit messagesChanged();
}

void SessionChat::sendSystemLine(const QString& text) {
    const ChatMessage line = systemChatLine(links_.selfId(), links_.peerId(), links_.nowMs(), text);
    links_.send(chatMessageJson(line));
}

}  // namespace app
