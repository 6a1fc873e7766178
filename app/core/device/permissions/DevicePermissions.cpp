/*
 * Defines the permission flags and the rules for reading and flipping them in a JSON map. The row
 * table is the one source of known keys, labels and order: key checks, the visible rows and the
 * list for QML are all made from it. The functions keep no state besides that table, so storing a
 * changed map is up to the caller.
 */
#include "app/core/device/permissions/DevicePermissions.h"

#include <QVariantMap>
#include <algorithm>

namespace app {

const std::vector<PermissionRow>& devicePermissionRows() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<PermissionRow> rows = {
        {"serviceIsOpen", QStringLiteral("自动启动服务（桌面环境）"), true},
        {"allowCamera", QStringLiteral("允许查看摄像头"), false},
        {"allowScreen", QStringLiteral("允许查看桌面"), false},
        {"allowFileExplorer", QStringLiteral("允许文件管理"), false},
        {"allowShell", QStringLiteral("允许远程命令行终端"), false},
        {"allowAudio", QStringLiteral("允许获取本地麦克风"), false},
        {"allowMouseKeyboard", QStringLiteral("允许远程控制"), false},
    };
    return rows;
}

bool isDevicePermissionKey(const std::string& key) {
    const auto& rows = devicePermissionRows();
    return std::any_of(rows.begin(), rows.end(),
                       [&key](const PermissionRow& row) { return row.key == key; });
}

Json defaultDevicePermission() {
    Json map = Json::object();
    map["serviceIsOpen"] = true;
    map["allowScreen"] = true;
    map["allowCamera"] = true;
    return map;
}

// Works on its own copy of the map. With "allowShell", {} becomes {"allowShell": true} and a
// second call makes it false.
Json toggledPermission(Json map, const std::string& key) {
    if (!map.is_object()) {
        map = Json::object();
    }
    if (!isDevicePermissionKey(key)) {
        return map;
    }
    const auto current = map.find(key);
    // The order of the tests matters: the end iterator must not be dereferenced, and get<bool>()
    // throws on a value that is not a boolean.
    const bool next = current == map.end() || !current->is_boolean() || !current->get<bool>();
    map[key] = next;
    return map;
}

bool permissionOn(const Json& map, const std::string& key) {
    if (!map.is_object()) {
        return false;
    }
    const auto value = map.find(key);
    return value != map.end() && value->is_boolean() && value->get<bool>();
}

// Without desktop the list has six rows, as only "serviceIsOpen" is marked desktop-only.
std::vector<PermissionRow> visiblePermissionRows(bool desktop) {
    std::vector<PermissionRow> visible;
    for (const PermissionRow& row : devicePermissionRows()) {
        if (desktop || !row.desktopOnly) {
            visible.push_back(row);
        }
    }
    return visible;
}

QVariantList permissionRowsForView(const Json& map, bool desktop) {
    QVariantList rows;
    for (const PermissionRow& row : visiblePermissionRows(desktop)) {
        // "on" comes from permissionOn, so a missing or non-boolean value reaches the view as
        // false.
        rows.append(QVariantMap{{QStringLiteral("key"), QString::fromStdString(row.key)},
                                {QStringLiteral("label"), row.label},
                                {QStringLiteral("on"), permissionOn(map, row.key)}});
    }
    return rows;
}

}  // namespace app
