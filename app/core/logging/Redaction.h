// Hiding secrets before a JSON value reaches a log.
#pragma once

#include <string>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

// A copy of `value` in which every secret field ("x-token", "password", "newPassword", "smsCode",
// "token", "connPwd", "cryptConnPwd", names compared without regard to case), at any depth and in
// maps inside lists, holds "***". A null secret stays null: it shows the field was empty. Other
// fields and the order of keys are kept.
Json redactSecrets(const Json& value);

// redactSecrets() as compact JSON text; text that is not valid UTF-8 is replaced, not thrown on.
std::string redactedDump(const Json& value);

// True for the names of the fields redactSecrets() hides.
bool isSecretKey(const std::string& key);

}  // namespace app
