// Time-limited TURN credentials in the REST form TURN servers check with a shared secret: the
// user name is "<expiry unix time>:<name>", the password the Base64 HMAC-SHA1 of that user name
// keyed with the secret, so the TURN server needs no per-user state.
#pragma once

#include <QString>

#include "devserver/HttpRequest.h"
#include "devserver/HttpResponse.h"
#include "devserver/Json.h"

namespace devserver {

struct TurnSettings {
    QString secret;
    QString host;  // the address the URI names
    quint16 port = 0;
    qint64 ttlSeconds = 0;
};

// Base64(HMAC-SHA1(secret, username)).
QString turnPassword(const QString& secret, const QString& username);

// The answer to a credential request for name at the given time:
// {"username", "password", "ttl", "uris": ["turn:<host>:<port>?transport=udp"]}.
Json turnCredentialAnswer(const TurnSettings& settings, const QString& name,
                          qint64 nowSecondsSinceEpoch);

// The answer to "GET /api/turn?service=turn&username=NAME": the credential answer as a plain JSON
// map (no envelope: the app reads the keys at the top level); HTTP 405 for another method, 400
// for another service or a missing user name, each with {"error"}.
HttpResponse turnCredentialResponse(const HttpRequest& request, const TurnSettings& settings,
                                    qint64 nowSecondsSinceEpoch);

}  // namespace devserver
