// The silent re-login after a profile change: the stored account credentials are sent to
// "app/login/appRegister" without the session (no token, no answer hook), and a valid login in
// the answer replaces the stored one.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "app/core/models/AccountModels.h"
#include "app/core/prefs/PrefsHelper.h"

namespace app {

class ApiClient;

struct RefreshCredentials {
    QString account;
    QString password;
    QString areaCode;

    bool operator==(const RefreshCredentials&) const = default;
};

// The "account_pw" map as the refresh sends it; nothing when one of "account", "password" and
// "areaCode" is missing or not a text.
std::optional<RefreshCredentials> readRefreshCredentials(const Json& stored);

// The login a refresh answer carries: only with "code" 0 and a "data" that reads as a login,
// either a sign-in answer ({"token", "user"}) or a stored-login map ("unregistered" false and a
// non-empty "appToken"). Nothing for anything else.
std::optional<LoginUser> refreshedLogin(const Json& answer);

// Runs the refresh. Nothing is sent when no credentials or no login are stored. The answer's login
// is stored only when it is valid and the login the refresh was started for is still the stored
// one, so a late answer cannot bring back a login the user has left. Every other outcome is
// logged and stores nothing. Returns whether a login was stored.
QCoro::Task<bool> refreshLogin(ApiClient& api, PrefsHelper& prefs);

}  // namespace app
