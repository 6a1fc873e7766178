// Small reads and edits of the login kept under "login_data".
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

// The stored login map with its "nickName" replaced (added when it had none).
Json withNickname(Json storedLogin, const QString& nickName);

// Writes an accepted nickname into the stored login, so that it is still there after a restart.
// Nothing is written when no login is stored (the user signed out meanwhile). False when a login
// is stored but could not be written.
bool storeNickname(PrefsHelper& prefs, const QString& nickName);

// The token of the stored login, or nothing when none is stored or it has no token text.
std::optional<std::string> storedLoginToken(const PrefsHelper& prefs);

}  // namespace app
