// The JSON forms of an account in the service's answers.
#pragma once

#include "devserver/Account.h"
#include "devserver/Json.h"

namespace devserver {

// The role record of an ordinary user.
Json authorityJson(const Account& account);
// The account record ("userInfo" of getUserInfo, "user" of a sign-in), with its roles.
Json userInfoJson(const Account& account);
// The "data" of a sign-in: {"user", "token", "expiresAt"}.
Json signInJson(const Account& account, const QString& token, qint64 expiresAtMs);
// The map the app stores as its login ("app/login/appRegister" answers with it).
Json storedLoginJson(const Account& account, const QString& token);

}  // namespace devserver
