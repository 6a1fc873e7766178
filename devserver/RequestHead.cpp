/*
 * Works out from the raw bytes of a first request whether it asks for a WebSocket. readRequestHead
 * needs the blank line that ends the headers; until then it returns an incomplete head and can be
 * called again with more bytes.
 */
#include "devserver/RequestHead.h"

#include <QList>

#include "devserver/HttpRequest.h"

namespace devserver {

namespace {

// Whether a comma-separated header value holds the token, ignoring case.
bool hasToken(const QByteArray& value, const QByteArray& token) {
    // Whole list items are compared, so "keep-alive, Upgrade" holds "upgrade" but "upgraded" does
    // not.
    for (const QByteArray& part : value.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

RequestHead readRequestHead(const QByteArray& received) {
    RequestHead head;
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        return head;
    }
    head.complete = true;
    // Splitting at '\n' leaves a '\r' on the lines, which the trimmed calls below remove.
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // A malformed request line still counts as complete, with an empty path and no upgrade,
    // because more bytes would not change it.
    if (requestLine.size() != 3) {
        return head;
    }
    QList<QPair<QString, QString>> query;
    splitTarget(requestLine[1], &head.path, &query);

    bool upgradeToWebSocket = false;
    bool connectionUpgrade = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "upgrade") {
            // Keeps an earlier hit, so the token may stand in any of several headers of the same
            // name.
            upgradeToWebSocket = upgradeToWebSocket || hasToken(value, "websocket");
        } else if (name == "connection") {
            connectionUpgrade = connectionUpgrade || hasToken(value, "upgrade");
        }
    }
    head.webSocketUpgrade = requestLine[0] == "GET" && upgradeToWebSocket && connectionUpgrade;
    return head;
}

}  // namespace devserver
