/*
 * Backs a Qt item view with a growing vector of JSON records, each paired with a received and a
 * failed flag. append() hands out the row index that the setters take later; rows are never
 * removed or reordered here, so an index stays good. Setters ignore an index out of range and
 * otherwise announce just the role they changed, upon which views read the value again through
 * data().
 */
#include "app/session/files/QuickSendList.h"

#include "app/core/json/JsonReads.h"

namespace app {

QuickSendList::QuickSendList(QObject* parent) : QAbstractListModel(parent) {}

int QuickSendList::append(Json record, bool received) {
    // The setters write into the record by key, which needs an object, so anything else becomes an
    // empty one and still gets its row.
    if (!record.is_object()) {
        record = Json::object();
    }
    const int index = count();
    // Qt needs this call before the vector grows and endInsertRows() after it. With three rows
    // present, the new one is announced as row 3.
    beginInsertRows({}, index, index);
    records_.push_back({std::move(record), received, false});
    endInsertRows();
    emit countChanged();
    return index;
}

void QuickSendList::setProgress(int index, double progress) {
    if (!valid(index)) {
        return;
    }
    records_[size_t(index)].record["progress"] = progress;
    changed(index, {ProgressRole});
}

void QuickSendList::setTo(int index, const QString& to) {
    if (!valid(index)) {
        return;
    }
    records_[size_t(index)].record["to"] = to.toStdString();
    changed(index, {ToRole});
}

void QuickSendList::setFailed(int index) {
    if (!valid(index)) {
        return;
    }
    records_[size_t(index)].failed = true;
    changed(index, {FailedRole});
}

int QuickSendList::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : count();
}

QVariant QuickSendList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !valid(index.row())) {
        return {};
    }
    const Row& row = records_[size_t(index.row())];
    const Json& record = row.record;
    switch (role) {
        case ToRole:
            // A field that yields no value falls back to a plain default, here and in the cases
            // below.
            return readText(record, "to").value.value_or(QString());
        case PathRole:
            return readText(record, "path").value.value_or(QString());
        case FileSizeRole:
            return readInteger(record, "fileSize").value.value_or(0);
        case ProgressRole:
            return readNumber(record, "progress").value.value_or(0.0);
        case CreateAtRole:
            // Without a readable time this gives an invalid QDateTime.
            return QDateTime::fromString(readText(record, "createAt").value.value_or(QString()),
                                         Qt::ISODateWithMs);
        case IsRemoteRole:
            return readBool(record, "isRemote").value.value_or(false);
        case FailedRole:
            return row.failed;
        case ReceivedRole:
            return row.received;
        default:
            return {};
    }
}

QHash<int, QByteArray> QuickSendList::roleNames() const {
    return {{ToRole, "to"},
            {PathRole, "path"},
            {FileSizeRole, "fileSize"},
            {ProgressRole, "progress"},
            {CreateAtRole, "createAt"},
            {IsRemoteRole, "isRemote"},
            {FailedRole, "failed"},
            {ReceivedRole, "received"}};
}

void QuickSendList::changed(int index, const QList<int>& roles) {
    // The parameter hides the model's index() method, hence the explicit this.
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at, roles);
}

}  // namespace app
