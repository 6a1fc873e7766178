// What a row of the use-record list shows: the action's name, the two devices, how long ago.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <string>
#include <vector>

#include "app/core/models/RecordModels.h"

namespace app {

// The shown name of a recorded action: the menu's entries by the key they record ("requestShell"
// is "远程命令行", "powerDown" "远程关机", ...); any other key, or none, is "其他".
QString moduleName(const std::optional<std::string>& module);

struct UseRecordItem {
    QString fromConnId;
    QString toConnId;
    QString module;     // the shown name
    QString createdAt;  // how long ago, empty when the time is missing or unreadable

    // "from: <from> to <to>", an absent ID written as "null".
    QString subtitle() const;
    QVariantMap toVariantMap() const;
};

UseRecordItem useRecordItem(const UseRecord& record, const QDateTime& now);
std::vector<UseRecordItem> useRecordItems(const std::vector<UseRecord>& records,
                                          const QDateTime& now);

}  // namespace app
