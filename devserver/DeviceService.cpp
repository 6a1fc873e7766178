/*
 * Serves two related record sets: devices, found by their uuid, and the entries that tie an
 * account to a device. The device calls check the body's field types, load the row by uuid,
 * overlay what the body brings and write it back. The entry calls limit themselves to the calling
 * account, either by putting uid into the query or by loading the row and comparing its uid.
 * Entries leave through entryJson, which looks up the matching device and nests it. Results travel
 * as envelopes, so a failed lookup or write becomes an answer instead of an exception.
 */
#include "devserver/DeviceService.h"

#include <QRegularExpression>

#include "devserver/ApiEnvelope.h"
#include "devserver/DeviceJson.h"
#include "devserver/JsonFields.h"
#include "devserver/PagedList.h"
#include "devserver/RandomValues.h"
#include "devserver/Timestamps.h"

namespace devserver {

namespace {

// Nine digits without a leading zero: "123456789" passes, "012345678" and "12345" do not. The
// pattern spells the length out, so it has to change together with kConnIdLength.
bool isConnId(const QString& text) {
    return QRegularExpression(QStringLiteral("^[1-9]\\d{8}$")).match(text).hasMatch();
}

// A missing key, a null and a value that is no string all give an empty text, so callers need just
// one isEmpty() test.
QString textOf(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}

// Copies the body's non-null values onto the record, except the keys the server keeps.
void mergeDeviceFields(Json& record, const Json& body) {
    // Walking the known keys, not the body's, means that unknown keys in the body are ignored. An
    // empty text is not null and therefore does overwrite the stored value.
    for (const char* key : kDeviceRecordKeys) {
        const std::string name(key);
        // These keys are set by the callers or by the database. Copying connId here would let a
        // body bypass the format and uniqueness checks in registerDevice, and copying uid would
        // let it name its own owner.
        if (name == "ID" || name == "uuid" || name == "CreatedAt" || name == "UpdatedAt" ||
            name == "connId" || name == "uid") {
            continue;
        }
        const auto it = body.find(key);
        if (it != body.end() && !it->is_null()) {
            record[key] = *it;
        }
    }
}

}  // namespace

DeviceService::DeviceService(Database& database)
    : m_devices(database, "devices", kDeviceRecordKeys),
      m_entries(database, "deviceEntries", kDeviceEntryKeys) {}

// An empty uuid finds nothing and runs no query, so a body without one is treated as an unknown
// device.
std::optional<Json> DeviceService::deviceByUuid(const QString& uuid) const {
    if (uuid.isEmpty()) {
        return std::nullopt;
    }
    return m_devices.selectOne(QStringLiteral("uuid = ?"), {uuid});
}

// Draws numbers until one is not in the devices table, so the loop ends only when a free one turns
// up.
QString DeviceService::newConnId() const {
    QString connId;
    do {
        connId = randomNumberOfDigits(kConnIdLength);
    } while (connIdTaken(connId));
    return connId;
}

bool DeviceService::connIdTaken(const QString& connId) const {
    return m_devices.exists(QStringLiteral("connId = ?"), {connId});
}

Json DeviceService::registerDevice(qint64 accountId, const Json& body) {
    // The merge below copies values as they are, so their types have to be checked before the
    // record is touched.
    if (const QString error = deviceFieldTypeError(body); !error.isEmpty()) {
        return failure(error);
    }
    const QString now = nowTimestamp();
    QString uuid = textOf(body, "uuid");
    // A known uuid turns registration into an update. The row keeps its ID, connId and CreatedAt
    // because the merge skips them.
    if (auto known = deviceByUuid(uuid)) {
        Json& record = *known;
        mergeDeviceFields(record, body);
        if (accountId != 0) {  // a signed-out update keeps the owner
            record["uid"] = accountId;
        }
        record["UpdatedAt"] = toStd(now);
        if (!m_devices.update(record)) {
            return storageFailed();
        }
        return success(record, QStringLiteral("创建成功"));
    }

    if (uuid.isEmpty()) {
        uuid = randomUuid();
    }
    // The merge leaves out the server's keys, so a new record gets them one by one below.
    Json record = pickKeys(Json::object(), kDeviceRecordKeys);
    mergeDeviceFields(record, body);
    record["uuid"] = toStd(uuid);
    record["CreatedAt"] = toStd(now);
    record["UpdatedAt"] = toStd(now);
    // Account 0 means signed out and is stored as null. A later registration or update by a
    // signed-in account fills the owner in.
    record["uid"] = accountId != 0 ? Json(accountId) : Json(nullptr);
    // A device the server does not know (a new or reset data folder) keeps the ID it brings.
    const QString offered = textOf(body, "connId");
    // The offered number must be well formed and free. "123456789" is kept if no row has it; if it
    // is taken, or if the device offers "0123", a new number is drawn.
    record["connId"] = toStd(isConnId(offered) && !connIdTaken(offered) ? offered : newConnId());
    // Runs after the merge, so a password sent by the device wins and a random one is made only
    // when none, or an empty one, came.
    if (textOf(record, "connPwd").isEmpty()) {
        record["connPwd"] = toStd(randomDigits(kConnPwdLength));
    }
    if (record["status"].is_null()) {
        record["status"] = 0;
    }
    // The row's ID exists only once the insert has succeeded, so it is added to the answer
    // afterwards.
    const auto id = m_devices.insert(record);
    if (!id) {
        return storageFailed();
    }
    record["ID"] = *id;
    return success(record, QStringLiteral("创建成功"));
}

// Merges like registerDevice but creates nothing: an unknown, missing or empty uuid ends in the
// same "not found" failure.
Json DeviceService::updateDevice(qint64 accountId, const Json& body) {
    if (const QString error = deviceFieldTypeError(body); !error.isEmpty()) {
        return failure(error);
    }
    auto known = deviceByUuid(textOf(body, "uuid"));
    if (!known) {
        return failure(QStringLiteral("设备不存在"));
    }
    Json& record = *known;
    mergeDeviceFields(record, body);
    if (accountId != 0) {  // a signed-out update keeps the owner
        record["uid"] = accountId;
    }
    record["UpdatedAt"] = toStd(nowTimestamp());
    if (!m_devices.update(record)) {
        return storageFailed();
    }
    return success(record, QStringLiteral("更新成功"));
}

Json DeviceService::createEntry(qint64 accountId, const Json& body) {
    if (const QString error = deviceFieldTypeError(body); !error.isEmpty()) {
        return failure(error);
    }
    const QString uuid = textOf(body, "deviceUUID");
    const QString connId = textOf(body, "connId");
    // One of the two is enough to recognise the device; without either, a repeated connection
    // could not be matched to its entry.
    if (uuid.isEmpty() && connId.isEmpty()) {
        return failure(QStringLiteral("参数错误: 缺少 deviceUUID"));
    }
    const QString now = nowTimestamp();
    // The uuid takes precedence: when the body has both, connId is not used for the search. uid is
    // part of both conditions, so two accounts connecting to one device get separate entries.
    auto same =
        !uuid.isEmpty()
            ? m_entries.selectOne(QStringLiteral("uid = ? AND deviceUUID = ?"), {accountId, uuid})
            : m_entries.selectOne(QStringLiteral("uid = ? AND connId = ?"), {accountId, connId});
    if (same) {
        Json& entry = *same;
        // A repeated connection: count it, refresh what the device reported. The entry's name
        // stays, since the user may have renamed it.
        for (const char* key : {"role", "connId", "connPwd", "cryptConnPwd"}) {
            // Only non-empty texts replace stored ones, so a connection that reports no password
            // does not wipe the saved one.
            if (!textOf(body, key).isEmpty()) {
                entry[key] = body[key];
            }
        }
        if (textOf(entry, "name").isEmpty() && !textOf(body, "name").isEmpty()) {
            entry["name"] = body["name"];
        }
        // New entries start at 1, so the second connection stores 2. The stored value must be a
        // number, since get<qint64>() throws on null.
        entry["connTimes"] = entry["connTimes"].get<qint64>() + 1;
        entry["lastConnAt"] = toStd(now);
        entry["UpdatedAt"] = toStd(now);
        if (!m_entries.update(entry)) {
            return storageFailed();
        }
        return success(entryJson(entry, false), QStringLiteral("创建成功"));
    }
    // The body's values are picked first and the server's are written over them, so a uid or
    // connTimes sent by the client has no effect.
    Json entry = pickKeys(body, kDeviceEntryKeys);
    entry["CreatedAt"] = toStd(now);
    entry["UpdatedAt"] = toStd(now);
    entry["uid"] = accountId;
    entry["lastConnAt"] = toStd(now);
    entry["connTimes"] = 1;
    const auto id = m_entries.insert(entry);
    if (!id) {
        return storageFailed();
    }
    entry["ID"] = *id;
    return success(entryJson(entry, false), QStringLiteral("创建成功"));
}

Json DeviceService::listEntries(qint64 accountId, int page, int pageSize) const {
    Json all = Json::array();
    // Every entry is built, including its device lookup, before the page is cut out, so the cost
    // grows with the account's entries and not with pageSize.
    for (const Json& entry : m_entries.select(QStringLiteral("uid = ?"), {accountId})) {
        all.push_back(entryJson(entry, false));
    }
    return success(pagedList(all, page, pageSize), QStringLiteral("获取成功"));
}

// Checks in order that the ID is readable, that the row exists and that it belongs to the account.
// The error is written only when the result is empty, so callers must test the result first.
std::optional<Json> DeviceService::ownEntry(qint64 accountId, const Json& body, Json* error) const {
    JsonFields fields(body);
    const auto id = fields.integer("ID");
    if (fields.failed() || !id) {
        *error = failure(fields.failed() ? fields.error() : QStringLiteral("参数错误: 缺少 ID"));
        return std::nullopt;
    }
    auto entry = m_entries.selectOne(QStringLiteral("ID = ?"), {*id});
    if (!entry) {
        *error = failure(QStringLiteral("记录不存在"));
        return std::nullopt;
    }
    // A null uid equals no number, so an entry without an owner is refused too.
    if ((*entry)["uid"] != accountId) {
        *error = failure(QStringLiteral("无权操作"));
        return std::nullopt;
    }
    return entry;
}

Json DeviceService::updateEntry(qint64 accountId, const Json& body) {
    Json error;
    auto entry = ownEntry(accountId, body, &error);
    if (!entry) {
        return error;
    }
    JsonFields fields(body);
    const auto name = fields.text("name");
    const QString cryptConnPwd = fields.textOrEmpty("cryptConnPwd");
    // Both fields are read before this test, so a bad type in either one stops the call while the
    // entry is still unchanged.
    if (fields.failed()) {
        return failure(fields.error());
    }
    if (name) {
        (*entry)["name"] = toStd(*name);
    }
    if (!cryptConnPwd.isEmpty()) {
        (*entry)["cryptConnPwd"] = toStd(cryptConnPwd);
    }
    (*entry)["UpdatedAt"] = toStd(nowTimestamp());
    if (!m_entries.update(*entry)) {
        return storageFailed();
    }
    return success(Json::object(), QStringLiteral("更新成功"));
}

Json DeviceService::deleteEntry(qint64 accountId, const Json& body) {
    Json error;
    const auto entry = ownEntry(accountId, body, &error);
    if (!entry) {
        return error;
    }
    // The condition names the ID alone; ownership rests on the ownEntry call above, which must
    // stay in front of it.
    if (!m_entries.remove(QStringLiteral("ID = ?"), {(*entry)["ID"].get<qint64>()})) {
        return storageFailed();
    }
    return success(Json::object(), QStringLiteral("删除成功"));
}

// Makes the same existence and owner checks as ownEntry, but for an ID that arrives as a number
// instead of inside a body. The answer uses the detail form of the entry.
Json DeviceService::findEntry(qint64 accountId, qint64 entryId) const {
    const auto entry = m_entries.selectOne(QStringLiteral("ID = ?"), {entryId});
    if (!entry) {
        return failure(QStringLiteral("记录不存在"));
    }
    if ((*entry)["uid"] != accountId) {
        return failure(QStringLiteral("无权操作"));
    }
    return success(Json{{"remyDevice", entryJson(*entry, true)}}, QStringLiteral("查询成功"));
}

// Only entries are deleted; rows in the devices table stay.
bool DeviceService::removeAccount(qint64 accountId) {
    return m_entries.remove(QStringLiteral("uid = ?"), {accountId});
}

// Returns JSON null for an unknown device, which entryJson takes as the sign to leave "Device"
// out.
Json DeviceService::listedDevice(const QString& uuid) const {
    const auto known = deviceByUuid(uuid);
    if (!known) {
        return nullptr;
    }
    Json device = pickKeys(*known, kListedDeviceKeys);
    // The key stays in the answer with a null value.
    device["connPwd"] = nullptr;
    return device;
}

// The two forms differ in two places: with detail set, the entry lacks "role" and its nested
// device lacks "status".
Json DeviceService::entryJson(const Json& entry, bool detail) const {
    Json out = Json::object();
    for (const char* key : kDeviceEntryKeys) {
        const std::string name(key);
        if (detail && name == "role") {
            continue;
        }
        // Absent values become null, so the set of keys does not depend on what the row holds.
        out[key] = entry.contains(key) ? entry[key] : Json(nullptr);
        // An entry made from a connId alone has no uuid, so its lookup finds nothing and it gets
        // no "Device" key.
        if (name == "deviceUUID") {
            Json device = listedDevice(textOf(entry, "deviceUUID"));
            if (!device.is_null()) {
                if (detail) {
                    device.erase("status");
                }
                out["Device"] = std::move(device);
            }
        }
    }
    return out;
}

}  // namespace devserver
