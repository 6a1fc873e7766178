/*
 * Turns recorded actions into the texts of list rows. useRecordItems sends each record through
 * useRecordItem, which names the action, fills in absent IDs and words the time relative to a
 * given moment. toVariantMap then packs a row under the keys that QML reads.
 */
#include "app/pages/records/UseRecordRules.h"

#include <map>

#include "app/pages/device/list/RelativeTime.h"

namespace app {

namespace {

// Only an absent ID becomes the word "null"; one that is present but empty stays empty.
QString idOrNull(const std::optional<std::string>& id) {
    return id ? QString::fromStdString(*id) : QStringLiteral("null");
}

}  // namespace

// The match is exact, including case. Different keys may share a name: "requestReboot" and
// "reboot" both give "远程重启".
QString moduleName(const std::optional<std::string>& module) {
    // The first keys are those of the remote actions; the last four are the keys the control
    // panel's menu records for its home, power and lock entries.
    static const std::map<std::string, const char16_t*> kNames{
        {"chat", u"消息"},
        {"fileTransferList", u"文件传输列表"},
        {"fileExplorer", u"文件管理器"},
        {"requestScreen", u"远程桌面"},
        {"requestCamera", u"远程摄像头"},
        {"requestShell", u"远程命令行"},
        {"sendScreen", u"发送桌面"},
        {"sendCamera", u"发送摄像头"},
        {"setPermission", u"设置权限"},
        {"showMainMenuLabel", u"菜单标签"},
        {"requestPowerDown", u"远程关机"},
        {"requestReboot", u"远程重启"},
        {"requestCtrlAltDel", u"远程CtrlAltDel"},
        {"requestLockScreen", u"远程锁屏"},
        {"requestHome", u"显示首屏"},
        {"powerDown", u"远程关机"},
        {"reboot", u"远程重启"},
        {"lockScreen", u"远程锁屏"},
    };
    if (module) {
        if (const auto it = kNames.find(*module); it != kNames.end()) {
            // No length is passed, so the text is read up to the literal's closing zero.
            return QString::fromUtf16(it->second);
        }
    }
    return QStringLiteral("其他");
}

QString UseRecordItem::subtitle() const {
    return QStringLiteral("from: ") + fromConnId + QStringLiteral(" to ") + toConnId;
}

// The subtitle is worked out here and stored with the fields, because a plain map cannot call
// subtitle().
QVariantMap UseRecordItem::toVariantMap() const {
    return QVariantMap{
        {QStringLiteral("fromConnId"), fromConnId}, {QStringLiteral("toConnId"), toConnId},
        {QStringLiteral("module"), module},         {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("subtitle"), subtitle()},
    };
}

// The values follow the member order of UseRecordItem; all four are QStrings, so a swapped pair
// would still compile.
UseRecordItem useRecordItem(const UseRecord& record, const QDateTime& now) {
    return UseRecordItem{idOrNull(record.fromConnId), idOrNull(record.toConnId),
                         moduleName(record.module), relativeTimeTextOf(record.createdAt, now)};
}

// One moment serves the whole list, so two records with the same time get the same text.
std::vector<UseRecordItem> useRecordItems(const std::vector<UseRecord>& records,
                                          const QDateTime& now) {
    std::vector<UseRecordItem> items;
    items.reserve(records.size());
    for (const UseRecord& record : records) {
        items.push_back(useRecordItem(record, now));
    }
    return items;
}

}  // namespace app
