// The ICE configuration of every peer connection, built from the TURN credential answer.
#pragma once

#include "app/core/prefs/PrefsHelper.h"

namespace app {

// {"iceServers": [{"urls": first of "uris", "username", "credential": "password"}]}, or
// {"iceServers": []} when the answer names no server.
Json iceConfigFrom(const Json& turnAnswer);

}  // namespace app
