// The chat of a session: the lines the peer sent (newest first) and the system's own lines to
// the peer.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "app/core/prefs/PrefsHelper.h"
#include "app/session/chat/ChatMessage.h"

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
public:
    explicit SessionChat(SessionChatLinks links, QObject* parent = nullptr);

    // A "newMessage" from the peer: kept and shown as a notice; anything that is not a chat
    // message is dropped.
    void receive(const Json& data);
    // A line of the system's own, sent to the peer only.
    void sendSystemLine(const QString& text);
    const QList<ChatMessage>& messages() const { return messages_; }

signals:
    void messagesChanged();

private:
    SessionChatLinks links_;
    QList<ChatMessage> messages_;
};

}  // namespace app
