// The token of the login kept under "login_data".
#pragma once

#include <optional>
#include <string>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

// The stored login's "appToken", or nothing when no login is stored or it has no token text.
std::optional<std::string> storedLoginToken(const PrefsHelper& prefs);

}  // namespace app
