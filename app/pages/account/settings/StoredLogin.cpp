/*
 * Changes the nickname inside the login kept in the prefs: the whole map is read, one key is set
 * and the map is written back.
 */
#include "app/pages/account/settings/StoredLogin.h"

#include "app/core/logging/AppLog.h"

namespace app {

// The map comes by value, so the caller's own stays unchanged.
Json withNickname(Json storedLogin, const QString& nickName) {
    storedLogin["nickName"] = nickName.toStdString();
    return storedLogin;
}

bool storeNickname(PrefsHelper& prefs, const QString& nickName) {
    const auto stored = prefs.getJsonObject(prefs_keys::kLoginData);
    if (!stored) {
        AppLog::logger().info("no stored login to take the new nickname");
        return true;
    }
    if (!prefs.setJson(prefs_keys::kLoginData, withNickname(*stored, nickName))) {
        AppLog::logger().error("the new nickname could not be stored with the login");
        return false;
    }
    return true;
}

}  // namespace app
