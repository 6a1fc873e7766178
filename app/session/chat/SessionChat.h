// The chat of a session: every message this device sent or received (newest first, kept for the
// whole run), the conversation with the current peer for the chat page, and the system's own
// lines to the peer.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/core/prefs/PrefsHelper.h"
#include "app/session/chat/ChatMessage.h"
#include "app/session/chat/ChatMessageModel.h"

namespace app {

// Every link is required.
struct SessionChatLinks {
    // The data of a "newMessage" command to the peer.
    std::function<void(const Json& message)> send;
    // A notice to this device's user.
    std::function<void(const QString& title, const QString& text)> notify;
    // This device's ID and the peer's, for the lines this side sends.
    std::function<QString()> selfId;
    std::function<QString()> peerId;
    // Milliseconds since the epoch.
    std::function<qint64()> nowMs;
};

class SessionChat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
    Q_PROPERTY(app::ChatMessageModel* conversation READ conversation CONSTANT)
public:
    // zone: the zone the times of the page are written in (this device's own when not given).
    explicit SessionChat(SessionChatLinks links, QObject* parent = nullptr);
    SessionChat(SessionChatLinks links, const QTimeZone& zone, QObject* parent = nullptr);

    // A message of this device's: kept and sent to the peer.
    void postChatMessage(const ChatMessage& message);
    // A "newMessage" from the peer: kept under the peer's ID and shown as a notice; anything that
    // is not a chat message is dropped.
    void receiveChatMessage(const Json& data);
    // A line from this device to the peer, stamped now.
    ChatMessage systemChatLine(const QString& text) const;
    // A line of the system's own, sent to the peer only.
    void sendSystemLine(const QString& text);
    // The chat page's send action; false (nothing sent) when the text is blank.
    Q_INVOKABLE bool sendChatInput(const QString& text);

    // The session's IDs may have changed: the page shows the conversation with the peer of now.
    void refreshConversation();

    const QList<ChatMessage>& messages() const { return messages_; }
    ChatMessageModel* conversation() const { return conversation_.get(); }

signals:
    void messagesChanged();

private:
    void keep(const ChatMessage& message);

    SessionChatLinks links_;
    QList<ChatMessage> messages_;
    std::unique_ptr<ChatMessageModel> conversation_;
    // The IDs the conversation on the page is between.
    QString shownSelf_;
    QString shownPeer_;
};

}  // namespace app
