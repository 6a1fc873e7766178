// Small reads and edits of the login kept under "login_data".
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "app/core/prefs/PrefsHelper.h"
#include "app/core/prefs/StoredLoginToken.h"

namespace app {

// The stored login map with its "nickName" replaced (added when it had none).
Json withNickname(Json storedLogin, const QString& nickName);

// Writes an accepted nickname into the stored login, so that it is still there after a restart.
// Nothing is written when no login is stored (the user signed out meanwhile). False when a login
// is stored but could not be written.
bool storeNickname(PrefsHelper& prefs, const QString& nickName);

}  // namespace app
