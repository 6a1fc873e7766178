// What a controller may do with this device: seven on/off flags kept in one JSON map (stored
// under "device_permission"). A flag that is absent, or whose value is not true, is off.
#pragma once

#include <QString>
#include <QVariantList>
#include <string>
#include <vector>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

// One flag as the permission panel shows it.
struct PermissionRow {
    std::string key;
    QString label;
    // Shown on desktop platforms only (Windows, macOS, Linux).
    bool desktopOnly = false;
};

// True when this build runs on a desktop platform; Android counts as mobile although Qt also
// defines Q_OS_LINUX there.
#if defined(Q_OS_ANDROID)
inline constexpr bool kDesktopPlatform = false;
#elif defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
inline constexpr bool kDesktopPlatform = true;
#else
inline constexpr bool kDesktopPlatform = false;
#endif

// Every flag, in the order the panel lists them.
const std::vector<PermissionRow>& devicePermissionRows();
bool isDevicePermissionKey(const std::string& key);

// The map used while nothing is stored: the service starts, the camera and the screen may be
// viewed; everything else is off.
Json defaultDevicePermission();

// The map with the flag flipped: a boolean is negated, an absent or non-boolean value becomes
// true. A key outside the seven flags leaves the map as it is. A map that is not a JSON object
// counts as empty.
Json toggledPermission(Json map, const std::string& key);

bool permissionOn(const Json& map, const std::string& key);

// The rows the panel shows on this kind of platform, in order.
std::vector<PermissionRow> visiblePermissionRows(bool desktop);

// The visible rows for QML: a list of {key, label, on}.
QVariantList permissionRowsForView(const Json& map, bool desktop);

}  // namespace app
