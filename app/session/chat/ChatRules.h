// What the chat decides from its messages alone: who a received message is from, which messages
// belong to the conversation on screen, how a row is drawn and how its time reads.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

#include "app/session/chat/ChatMessage.h"

namespace app {

// A message that came over the session's channel is the peer's, to this device: whatever IDs it
// names itself, it is kept under the ones the channel proves.
ChatMessage receivedFromPeer(ChatMessage message, const QString& peerId, const QString& selfId);

// The messages between this device and this peer, in either direction.
bool inConversation(const ChatMessage& message, const QString& selfId, const QString& peerId);

// How a message is drawn. A picture only from a secure web address, a sticker only from the set
// that ships with the app; anything else shows its content as text.
enum class ChatShownAs { Text, Image, Sticker };
ChatShownAs chatShownAs(const ChatMessage& message, const QStringList& stickerNames);

// The sticker pictures that ship with the app. None are bundled, so every sticker message is
// shown as its name.
const QStringList& bundledStickerNames();

// How the row at `index` of a newest-first list is decorated.
struct ChatRowDecoration {
    bool mine = false;
    // The peer's newest message of a run of its messages: the avatar and the time.
    bool avatarAndTime = false;
    // The newest message of a run of mine: a wider gap follows it.
    bool endsMyRun = false;

    bool operator==(const ChatRowDecoration&) const = default;
};
ChatRowDecoration chatRowDecoration(const QList<ChatMessage>& newestFirst, int index,
                                    const QString& selfId);

// The time of a timestamp in milliseconds as "dd MMM HH:mm" in the zone given: English month
// abbreviation, hour counted 1 to 24 (half past midnight is "24:30"). Empty when the timestamp
// is not a whole number of milliseconds.
QString chatTimeText(const QString& timestamp, const QTimeZone& zone);

}  // namespace app
