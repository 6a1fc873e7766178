// One HTTP answer and its wire form.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include "devserver/Json.h"

namespace devserver {

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;

    static HttpResponse json(int status, const Json& value);
    static HttpResponse text(int status, const QByteArray& contentType, const QByteArray& body);

    // The status line, headers and body; "Connection: close" when the connection ends after it.
    QByteArray serialize(bool keepAlive) const;
};

// The standard reason phrase of a status code ("OK", "Not Found", ...).
QByteArray reasonPhrase(int status);

}  // namespace devserver
