/*
 * Keeps all messages of the session newest first, and beside them a model holding just those
 * between the current two IDs. Typed text and received messages both pass through keep, which
 * brings the model up to date before adding to it. The IDs are asked for through the links each
 * time because they may change; refreshConversation then rebuilds the model from the full list.
 */
#include "app/session/chat/SessionChat.h"

#include "app/core/logging/AppLog.h"
#include "app/session/chat/ChatRules.h"

namespace app {

SessionChat::SessionChat(SessionChatLinks links, QObject* parent)
    : SessionChat(std::move(links), QTimeZone::systemTimeZone(), parent) {}

SessionChat::SessionChat(SessionChatLinks links, const QTimeZone& zone, QObject* parent)
    : QObject(parent),
      links_(std::move(links)),
      conversation_(std::make_unique<ChatMessageModel>(bundledStickerNames(), zone)) {}

void SessionChat::postChatMessage(const ChatMessage& message) {
    // Kept before it is sent, and no result of sending is looked at, so the line shows here either
    // way.
    keep(message);
    links_.send(chatMessageJson(message));
}

void SessionChat::receiveChatMessage(const Json& data) {
    const std::optional<ChatMessage> read = readChatMessage(data);
    // An unreadable message is dropped before the user is notified, and nothing is kept.
    if (!read) {
        AppLog::logger().debug("newMessage: not a chat message");
        return;
    }
    const ChatMessage message = receivedFromPeer(*read, links_.peerId(), links_.selfId());
    links_.notify(QStringLiteral("收到消息"), message.content);
    keep(message);
}

ChatMessage SessionChat::systemChatLine(const QString& text) const {
    // The qualifier is needed: inside the class the bare name finds this member, not the free
    // function.
    return app::systemChatLine(links_.selfId(), links_.peerId(), links_.nowMs(), text);
}

void SessionChat::sendSystemLine(const QString& text) {
    // Sent without keep, so the line does not appear in this device's own conversation.
    links_.send(chatMessageJson(systemChatLine(text)));
}

bool SessionChat::sendChatInput(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return false;
    }
    // Sent as typed, blanks around it included.
    postChatMessage(systemChatLine(text));
    return true;
}

void SessionChat::refreshConversation() {
    const QString self = links_.selfId();
    const QString peer = links_.peerId();
    // keep calls this for each message; without the early return every one would reset the whole
    // model.
    if (self == shownSelf_ && peer == shownPeer_) {
        return;
    }
    shownSelf_ = self;
    shownPeer_ = peer;
    QList<ChatMessage> shown;
    for (const ChatMessage& message : messages_) {
        if (inConversation(message, self, peer)) {
            shown.append(message);
        }
    }
    conversation_->show(std::move(shown), self);
}

void SessionChat::keep(const ChatMessage& message) {
    // The page first catches up with the session's IDs, so the new message is added once.
    refreshConversation();
    messages_.prepend(message);
    // A message between other IDs stays in the full list only, and appears once a refresh finds
    // those IDs current.
    if (inConversation(message, shownSelf_, shownPeer_)) {
        conversation_->prepend(message);
    }
    emit messagesChanged();
}

}  // namespace app
