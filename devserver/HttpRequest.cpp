/*
 * Looks up headers and query items in a parsed request and splits a raw target into the decoded
 * parts it is filled with. Lookups are linear and keep the received order, which decides the
 * joined header text and which repeated query item wins.
 */
#include "devserver/HttpRequest.h"

#include <QUrl>

namespace devserver {

QByteArray HttpRequest::header(const QByteArray& lowerName) const {
    QByteArray joined;
    bool found = false;
    for (const auto& [name, value] : headers) {
        if (name == lowerName) {
            if (found) {
                joined += ", ";
            }
            joined += value;
            found = true;
        }
    }
    // An absent header and an empty one both give an empty result; hasHeader tells them apart.
    return joined;
}

bool HttpRequest::hasHeader(const QByteArray& lowerName) const {
    for (const auto& entry : headers) {
        if (entry.first == lowerName) {
            return true;
        }
    }
    return false;
}

QString HttpRequest::queryValue(const QString& key) const {
    for (const auto& [name, value] : query) {
        if (name == key) {
            return value;
        }
    }
    return {};
}

bool HttpRequest::hasQuery(const QString& key) const {
    for (const auto& entry : query) {
        if (entry.first == key) {
            return true;
        }
    }
    return false;
}

// Without a Connection header, HTTP/1.1 stays open and HTTP/1.0 closes.
bool HttpRequest::keepAlive() const {
    const QByteArray connection = header("connection").toLower();
    if (version == "HTTP/1.0") {
        return connection.contains("keep-alive");
    }
    return !connection.contains("close");
}

namespace {

// "+" is replaced before percent-decoding, so "a+b%2Bc" becomes "a b+c". The other order would
// turn the encoded plus into a blank as well.
QString decodeFormComponent(QByteArray component) {
    component.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component));
}

}  // namespace

void splitTarget(const QByteArray& target, QString* path, QList<QPair<QString, QString>>* query) {
    const qsizetype mark = target.indexOf('?');
    // The split comes before decoding, so an encoded "%3F" stays part of the path. A "+" in the
    // path is left alone.
    const QByteArray pathPart = mark < 0 ? target : target.left(mark);
    *path = QString::fromUtf8(QByteArray::fromPercentEncoding(pathPart));
    query->clear();
    if (mark < 0) {
        return;
    }
    QByteArray queryPart = target.mid(mark + 1);
    const qsizetype fragment = queryPart.indexOf('#');
    if (fragment >= 0) {
        queryPart.truncate(fragment);
    }
    // Empty items are skipped: "a=1&&b" gives a with "1" and b with an empty value.
    for (const QByteArray& item : queryPart.split('&')) {
        if (item.isEmpty()) {
            continue;
        }
        // Only the first "=" separates, so "x=1=2" gives x the value "1=2".
        const qsizetype equals = item.indexOf('=');
        const QByteArray key = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        query->append({decodeFormComponent(key), decodeFormComponent(value)});
    }
}

}  // namespace devserver
