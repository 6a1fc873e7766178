// The quick sends of this side, sent and received, oldest first: one record per file, kept for
// the whole run (earlier sessions' sends stay listed). A record is the file's job label with the
// time it was made, its progress and, on the receiving side, where the file went. Rows are
// addressed by the index they got when appended.
#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <vector>

#include "app/core/json/Json.h"

namespace app {

class QuickSendList : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ToRole = Qt::UserRole + 1,  // destination path ("" in the sender's record)
        PathRole,                   // the file's path on the sending device
        FileSizeRole,
        ProgressRole,  // 0.0 .. 1.0
        CreateAtRole,
        IsRemoteRole,
        FailedRole,    // the transfer broke off; progress stays where it was
        ReceivedRole,  // this side received the file (else it sent it)
    };
    Q_ENUM(Role)

    explicit QuickSendList(QObject* parent = nullptr);

    // Appends the record (a JSON object with the label's keys, "progress" and "createAt") and
    // yields its index. received: the file came from the peer, whatever this side's role.
    int append(Json record, bool received);
    void setProgress(int index, double progress);
    void setTo(int index, const QString& to);
    void setFailed(int index);

    int count() const { return int(records_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Row {
        Json record;
        bool received = false;
        bool failed = false;
    };
    bool valid(int index) const { return index >= 0 && index < count(); }
    void changed(int index, const QList<int>& roles);

    std::vector<Row> records_;
};

}  // namespace app
