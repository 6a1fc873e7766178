// The rules of session set-up that need no state: session IDs, addressing, and the one rewrite of
// local session descriptions.
#pragma once

#include <QString>
#include <optional>

#include "app/core/platform/JsonVariant.h"

namespace app {

// The host's device ID, "-", the controlling side's device ID.
QString sessionIdFor(const QString& hostId, const QString& callerId);

// Whether the device left the session: its ID is the first or the second part of the session ID
// split at "-" (an ID without a hyphen is compared as a whole).
bool sessionInvolves(const QString& sessionId, const QString& deviceId);

// A message is for this device unless its data names another device in "to". Data that is not an
// object names nobody.
bool addressedTo(const Json& data, const QString& selfId);

// The signalling messages whose data is an object (the set-up messages); any other data makes
// such a message unreadable.
bool carriesDataObject(const QString& type);

// A text entry of a message's data ("" when absent or not text).
QString dataText(const Json& data, const char* key);

// Every "profile-level-id=640c1f" in the description's SDP becomes "profile-level-id=42e032".
Json rewriteProfileLevelId(Json description);

// {"sdp", "type"} in that order when the value has both as text, else nothing.
std::optional<Json> sessionDescriptionFrom(const Json& value);

// {"candidate", "sdpMid", "sdpMLineIndex"} when the value carries a candidate text, else nothing.
std::optional<Json> iceCandidateFrom(const Json& value);

}  // namespace app
