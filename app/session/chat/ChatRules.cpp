/*
 * Holds the chat's decisions as functions of their arguments, without stored messages or a clock.
 * Input that does not fit is not an error: an unusable picture or sticker falls back to text, an
 * index out of range gives a plain decoration and an unreadable timestamp gives an empty string.
 */
#include "app/session/chat/ChatRules.h"

#include <QDateTime>
#include <QUrl>
#include <array>

namespace app {

ChatMessage receivedFromPeer(ChatMessage message, const QString& peerId, const QString& selfId) {
    // The message was passed by value, so the sender's own IDs are overwritten in a copy.
    // inConversation relies on these IDs to match the message later.
    message.idFrom = peerId;
    message.idTo = selfId;
    return message;
}

bool inConversation(const ChatMessage& message, const QString& selfId, const QString& peerId) {
    return (message.idFrom == selfId && message.idTo == peerId) ||
           (message.idFrom == peerId && message.idTo == selfId);
}

ChatShownAs chatShownAs(const ChatMessage& message, const QStringList& stickerNames) {
    if (message.type == 0) {
        return ChatShownAs::Text;
    }
    if (message.type == 1) {
        // Strict parsing refuses a malformed address instead of repairing it. An "http" address,
        // or one without a host, is shown as its text.
        const QUrl url(message.content, QUrl::StrictMode);
        const bool secure =
            url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
        return secure ? ChatShownAs::Image : ChatShownAs::Text;
    }
    // Reached by every type other than 0 and 1, negative ones included.
    return stickerNames.contains(message.content) ? ChatShownAs::Sticker : ChatShownAs::Text;
}

const QStringList& bundledStickerNames() {
    static const QStringList none;
    return none;
}

ChatRowDecoration chatRowDecoration(const QList<ChatMessage>& newestFirst, int index,
                                    const QString& selfId) {
    if (index < 0 || index >= newestFirst.size()) {
        return {};
    }
    const bool mine = newestFirst[index].idFrom == selfId;
    // The next newer message sits one place nearer the front.
    const bool newestOfRun = index == 0 || (newestFirst[index - 1].idFrom == selfId) != mine;
    // At most one of the two marks is set. For mine, mine, peer, peer from the newest on, row 0
    // ends my run, row 2 gets the avatar and time, and rows 1 and 3 get neither.
    return ChatRowDecoration{mine, !mine && newestOfRun, mine && newestOfRun};
}

QString chatTimeText(const QString& timestamp, const QTimeZone& zone) {
    static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Eighteen digits always fit a signed 64-bit number, nineteen may not, so the conversion below
    // cannot overflow.
    if (timestamp.isEmpty() || timestamp.size() > 18) {
        return {};
    }
    // Signs and blanks are refused here, as toLongLong would accept them.
    for (const QChar c : timestamp) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return {};
        }
    }
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(timestamp.toLongLong(), zone);
    // An invalid date has month 0, which would index before the start of the month table.
    if (!time.isValid()) {
        return {};
    }
    // Only the hour is renamed, the date stays that of the new day: 00:30 on 5 March reads "05 Mar
    // 24:30".
    const int hour = time.time().hour() == 0 ? 24 : time.time().hour();
    return QStringLiteral("%1 %2 %3:%4")
        .arg(time.date().day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[static_cast<size_t>(time.date().month() - 1)]))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace app
