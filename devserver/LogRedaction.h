// Log lines about requests and answers that never show a secret: passwords, tokens, SMS and
// captcha codes and connection passwords are replaced by "***".
#pragma once

#include <QString>

#include "devserver/HttpRequest.h"
#include "devserver/Json.h"

namespace devserver {

// True for the names of secret fields, query parameters and headers (case-insensitive).
bool isSecretName(const QString& name);

// A copy of value where every member with a secret name, at any depth, holds "***".
Json redactSecrets(const Json& value);

// One line about a request: method, target with secret query values hidden, and the body
// (JSON with secrets hidden; a multipart form as its fields and file sizes; anything else as its
// size). Whether a token was sent is shown, never the token.
QString describeRequest(const HttpRequest& request);

}  // namespace devserver
