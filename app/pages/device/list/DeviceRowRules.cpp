/*
 * Turns account entries into the display values of list rows, without keeping any state: this
 * device's ID and the current time are passed in. deviceRows walks the entries and leaves each one
 * to deviceRowFor, which reads the entry's own fields and its nested device record, which may be
 * absent. toVariantMap then hands a finished row to the views under string keys.
 */
#include "app/pages/device/list/DeviceRowRules.h"

#include "app/pages/device/list/RelativeTime.h"

namespace app {

namespace {

// Absent and empty text both become an empty string, so a caller that must tell them apart has to
// test the optional itself.
QString text(const std::optional<std::string>& value) {
    return QString::fromStdString(value.value_or(std::string()));
}

}  // namespace

QVariantMap DeviceRow::toVariantMap() const {
    // The keys are looked up by name at run time, so renaming one here breaks its readers without
    // a compile error.
    return QVariantMap{
        {QStringLiteral("connId"), connId},
        {QStringLiteral("cryptConnPwd"), cryptConnPwd},
        {QStringLiteral("online"), online},
        {QStringLiteral("thisDevice"), thisDevice},
        {QStringLiteral("idText"), idText},
        {QStringLiteral("nameLine"), nameLine},
        {QStringLiteral("platformIcon"), platformIcon},
        {QStringLiteral("lastConnText"), lastConnText},
        {QStringLiteral("entryId"), entryId},
    };
}

// The match is exact and case-sensitive: "Windows" gets the same picture as an absent platform.
QString platformIconName(const std::optional<std::string>& platform) {
    if (platform == "linux") {
        return QStringLiteral("linux");
    }
    if (platform == "windows") {
        return QStringLiteral("windows");
    }
    return QStringLiteral("android");
}

DeviceRow deviceRowFor(const MyDeviceEntry& entry, const QString& thisConnId,
                       const QDateTime& now) {
    DeviceRow row;
    row.connId = text(entry.connId);
    row.cryptConnPwd = text(entry.cryptConnPwd);
    row.online = entry.device && entry.device->status == 1;
    // A device without an ID is never this device, even before this device has one.
    row.thisDevice = entry.connId.has_value() && !thisConnId.isEmpty() && row.connId == thisConnId;
    row.idText = row.thisDevice ? QStringLiteral("[本机]") + row.connId : row.connId;
    QString name = text(entry.name);
    // The fallback also covers a name that is present but empty.
    if (name.isEmpty() && entry.device) {
        name = text(entry.device->name);
    }
    const QString platform = entry.device ? text(entry.device->platform) : QString();
    // An entry named "Work" on linux reads "Work的 linux"; without a device record it ends after "的
    // ".
    row.nameLine = name + QStringLiteral("的 ") + platform;
    row.platformIcon = platformIconName(entry.device ? entry.device->platform : std::nullopt);
    row.lastConnText = relativeTimeTextOf(entry.lastConnAt, now);
    row.entryId = entry.id.value_or(0);
    return row;
}

std::vector<DeviceRow> deviceRows(const std::vector<MyDeviceEntry>& entries,
                                  const QString& thisConnId, std::size_t limit,
                                  const QDateTime& now) {
    std::vector<DeviceRow> rows;
    for (std::size_t i = 0; i < entries.size() && i < limit; ++i) {
        rows.push_back(deviceRowFor(entries[i], thisConnId, now));
    }
    return rows;
}

}  // namespace app
