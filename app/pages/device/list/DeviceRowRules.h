// What a row of the account's device list shows: the online mark, the this-device mark, the name
// line and the platform picture. Used by the device list and the connect tab's recent devices.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <string>
#include <vector>

#include "app/core/models/DeviceModels.h"

namespace app {

struct DeviceRow {
    QString connId;
    QString cryptConnPwd;
    bool online = false;      // the entry's device has "status" 1
    bool thisDevice = false;  // the entry is this device
    QString idText;           // "[本机]" + ID for this device, else the ID
    QString nameLine;         // the entry's name (or its device's), "的 ", the platform
    QString platformIcon;     // "linux", "windows" or "android"
    QString lastConnText;     // how long ago the last connection was (empty when unknown)
    qint64 entryId = 0;       // the account entry's "ID" (0 when absent), for its details

    QVariantMap toVariantMap() const;
};

// "linux" and "windows" have their own pictures; every other platform (and none) gets Android's.
QString platformIconName(const std::optional<std::string>& platform);

// `now` dates the last connection (see relativeTimeText).
DeviceRow deviceRowFor(const MyDeviceEntry& entry, const QString& thisConnId, const QDateTime& now);

// The first `limit` entries as rows, in the server's order.
std::vector<DeviceRow> deviceRows(const std::vector<MyDeviceEntry>& entries,
                                  const QString& thisConnId, std::size_t limit,
                                  const QDateTime& now);

}  // namespace app
