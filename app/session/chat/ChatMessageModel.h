// The conversation on screen, newest first, each row with what its delegate draws.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QTimeZone>

#include "app/session/chat/ChatMessage.h"

namespace app {

class ChatMessageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session's chat")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        ContentRole = Qt::UserRole + 1,
        MineRole,
        // "text", "image" or "sticker".
        ShownAsRole,
        // The picture of a sticker, beside the page.
        StickerSourceRole,
        AvatarAndTimeRole,
        EndsMyRunRole,
        TimeTextRole,
    };

    explicit ChatMessageModel(QStringList stickerNames, QTimeZone zone, QObject* parent = nullptr);

    // Shows these messages (newest first) as seen from this device.
    void show(QList<ChatMessage> newestFirst, const QString& selfId);
    // A new newest message.
    void prepend(const ChatMessage& message);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QStringList stickerNames_;
    QTimeZone zone_;
    QString selfId_;
    QList<ChatMessage> rows_;
};

}  // namespace app
