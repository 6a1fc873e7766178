/*
 * Builds HTTP answers and turns them into the bytes that go on the wire. The factories only fill a
 * plain struct; nothing is formatted until serialize, which derives the reason phrase from the
 * status and the length from the body.
 */
#include "devserver/HttpResponse.h"

namespace devserver {

HttpResponse HttpResponse::json(int status, const Json& value) {
    HttpResponse response;
    response.status = status;
    response.body = dumpJson(value);
    return response;
}

HttpResponse HttpResponse::text(int status, const QByteArray& contentType, const QByteArray& body) {
    HttpResponse response;
    response.status = status;
    response.contentType = contentType;
    response.body = body;
    return response;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 505:
            return "HTTP Version Not Supported";
        // An unlisted status still yields a complete status line: 201 is sent as "HTTP/1.1 201
        // Status".
        default:
            return "Status";
    }
}

QByteArray HttpResponse::serialize(bool keepAlive) const {
    QByteArray out;
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    // This counts bytes, not characters, so "é" in UTF-8 adds 2. On a kept-alive connection the
    // client needs it to tell where this answer ends.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}

}  // namespace devserver
