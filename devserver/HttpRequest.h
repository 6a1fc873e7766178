// One HTTP/1.1 request as the server received it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace devserver {

struct HttpRequest {
    QByteArray method;                     // as sent, e.g. "POST"
    QByteArray target;                     // the raw request target, e.g. "/api/base/login?x=1"
    QByteArray version;                    // "HTTP/1.1" or "HTTP/1.0"
    QString path;                          // the target's path, percent-decoded
    QList<QPair<QString, QString>> query;  // decoded query items, in order
    QList<QPair<QByteArray, QByteArray>> headers;  // names lower-cased, in order
    QByteArray body;

    // The value of a header (name in lower case); repeated headers are joined with ", ".
    QByteArray header(const QByteArray& lowerName) const;
    bool hasHeader(const QByteArray& lowerName) const;
    // The first value of a query parameter, or std::nullopt-like empty state via hasQuery.
    QString queryValue(const QString& key) const;
    bool hasQuery(const QString& key) const;
    // Whether the connection stays open after the answer (HTTP/1.1 default; "Connection" decides).
    bool keepAlive() const;
};

// Splits a request target into its decoded path and query items. Query text is decoded the way
// HTML forms and the account service decode it: "+" stands for a blank, "%XX" for a byte.
void splitTarget(const QByteArray& target, QString* path, QList<QPair<QString, QString>>* query);

}  // namespace devserver
