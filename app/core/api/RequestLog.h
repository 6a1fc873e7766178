// The request logger: each request and answer on the request logger, secrets redacted.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>

namespace app {

void logRequest(const QByteArray& verb, const QNetworkRequest& request, const QByteArray& body);
void logAnswer(int status, const QByteArray& body);
// The body as logged: JSON indented by two with secrets replaced; other text as it is.
std::string loggableBody(const QByteArray& body);

}  // namespace app
