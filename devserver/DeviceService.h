// Devices and the devices bound to each account.
//
// A device registers itself by its "uuid": the first registration assigns the record's ID, a
// unique 9-digit device ID ("connId") and a 3-digit connection password ("connPwd") when the
// device brings none; registering the same uuid again updates that record and keeps both. An
// account's device entries ("/myDevice/...") are the devices it connected from or to; only the
// account that owns an entry may read, change or delete it. Both live in the database.
#pragma once

#include <QString>
#include <optional>

#include "devserver/Database.h"
#include "devserver/Json.h"
#include "devserver/RecordTable.h"

namespace devserver {

class DeviceService {
public:
    static constexpr int kConnIdLength = 9;
    static constexpr int kConnPwdLength = 3;

    explicit DeviceService(Database& database);

    // "/base/createDeviceByApp": data = the stored record with all 19 keys.
    Json registerDevice(qint64 accountId, const Json& body);
    // "/base/updateDeviceByApp": updates the record with the body's "uuid".
    Json updateDevice(qint64 accountId, const Json& body);

    // "/myDevice/createMyDeviceByApp": binds a device to the account (again: counts a connection).
    Json createEntry(qint64 accountId, const Json& body);
    // "/myDevice/getMyDeviceListByApp": the account's entries as a paged list.
    Json listEntries(qint64 accountId, int page, int pageSize) const;
    // "/myDevice/updateMyDeviceByApp" {ID, name, cryptConnPwd}; an empty cryptConnPwd keeps the
    // stored one.
    Json updateEntry(qint64 accountId, const Json& body);
    // "/myDevice/deleteMyDeviceByApp" {ID}.
    Json deleteEntry(qint64 accountId, const Json& body);
    // "/myDevice/findMyDeviceByApp" ?ID=: data {"remyDevice": ...}.
    Json findEntry(qint64 accountId, qint64 entryId) const;

    // Drops an account's entries (the account was deleted); false when the database failed.
    bool removeAccount(qint64 accountId);

private:
    QString newConnId() const;
    bool connIdTaken(const QString& connId) const;
    // The device as listed under an entry: the stored record without its plain password.
    Json listedDevice(const QString& uuid) const;
    Json entryJson(const Json& entry, bool detail) const;
    std::optional<Json> deviceByUuid(const QString& uuid) const;
    // The entry with the body's "ID" when the account owns it, else an error envelope.
    std::optional<Json> ownEntry(qint64 accountId, const Json& body, Json* error) const;

    RecordTable m_devices;
    RecordTable m_entries;
};

}  // namespace devserver
