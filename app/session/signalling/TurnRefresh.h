// When the TURN credentials of a credential answer are to be fetched again. They are time-limited
// (an always-on host keeps running long after they expire), so new ones are fetched halfway
// through their lifetime: a session always starts with credentials that hold well beyond its
// set-up.
#pragma once

#include <QtGlobal>
#include <optional>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

// The time (milliseconds since the epoch) at which an answer fetched at fetchedAtMs is due for
// renewal: halfway through its "ttl" (seconds), or, without one, halfway to the expiry its user
// name starts with ("<unix seconds>:<name>"). Nothing when the answer says neither: it is kept.
std::optional<qint64> turnRefreshAt(const Json& answer, qint64 fetchedAtMs);

}  // namespace app
