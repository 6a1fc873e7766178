/*
 * Serves the conversation to a QML view as a flat list with the newest message at row 0. The roles
 * are worked out on request from the stored rows, the sticker names, the zone and this device's
 * ID, and nothing is cached. A change to any of these therefore has to be announced to the view,
 * by a reset in show or by row signals in prepend.
 */
#include "app/session/chat/ChatMessageModel.h"

#include "app/session/chat/ChatRules.h"

namespace app {

ChatMessageModel::ChatMessageModel(QStringList stickerNames, QTimeZone zone, QObject* parent)
    : QAbstractListModel(parent), stickerNames_(std::move(stickerNames)), zone_(std::move(zone)) {}

void ChatMessageModel::show(QList<ChatMessage> newestFirst, const QString& selfId) {
    // A full reset, because a new own ID can change whose message a row is, and with it the
    // decoration, even where the messages stay the same.
    beginResetModel();
    rows_ = std::move(newestFirst);
    selfId_ = selfId;
    endResetModel();
    emit countChanged();
}

void ChatMessageModel::prepend(const ChatMessage& message) {
    beginInsertRows(QModelIndex(), 0, 0);
    rows_.prepend(message);
    endInsertRows();
    // The row that was newest may no longer end its run.
    if (rows_.size() > 1) {
        // Row 1 is the former row 0. Only it needs a refresh, since a row's decoration depends on
        // itself and its next newer neighbour; older rows keep theirs.
        emit dataChanged(index(1), index(1), {AvatarAndTimeRole, EndsMyRunRole});
    }
    emit countChanged();
}

int ChatMessageModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ChatMessageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) {
        return {};
    }
    const ChatMessage& message = rows_[index.row()];
    switch (role) {
        case ContentRole:
            return message.content;
        case MineRole:
            return message.idFrom == selfId_;
        case ShownAsRole:
            switch (chatShownAs(message, stickerNames_)) {
                case ChatShownAs::Image:
                    return QStringLiteral("image");
                case ChatShownAs::Sticker:
                    return QStringLiteral("sticker");
                case ChatShownAs::Text:
                    return QStringLiteral("text");
            }
            // The inner switch has no default, so a compiler can warn when a new way of showing a
            // message is not handled; this return covers that path.
            return {};
        case StickerSourceRole:
            // Asks the same rule as ShownAsRole, so the two roles agree, and the content becomes
            // part of a path only when it equals a listed sticker name.
            return chatShownAs(message, stickerNames_) == ChatShownAs::Sticker
                       ? QStringLiteral("images/%1.gif").arg(message.content)
                       : QString();
        case AvatarAndTimeRole:
            return chatRowDecoration(rows_, index.row(), selfId_).avatarAndTime;
        case EndsMyRunRole:
            return chatRowDecoration(rows_, index.row(), selfId_).endsMyRun;
        case TimeTextRole:
            return chatTimeText(message.timestamp, zone_);
        default:
            return {};
    }
}

QHash<int, QByteArray> ChatMessageModel::roleNames() const {
    // QML delegates bind to these names, so renaming one here breaks the delegates that use it.
    return {{ContentRole, "content"},
            {MineRole, "mine"},
            {ShownAsRole, "shownAs"},
            {StickerSourceRole, "stickerSource"},
            {AvatarAndTimeRole, "avatarAndTime"},
            {EndsMyRunRole, "endsMyRun"},
            {TimeTextRole, "timeText"}};
}

}  // namespace app
