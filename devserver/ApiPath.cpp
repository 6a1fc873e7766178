/*
 * Collapses slashes first and compares prefixes afterwards, so doubled slashes do not change where
 * a request goes.
 */
#include "devserver/ApiPath.h"

namespace devserver {

QString collapseSlashes(const QString& path) {
    QString out;
    out.reserve(path.size() + 1);
    // With this slash in place, a leading one in the input counts as a repeat and is skipped; an
    // empty path becomes "/".
    out += QLatin1Char('/');
    for (const QChar c : path) {
        if (c == QLatin1Char('/') && out.endsWith(QLatin1Char('/'))) {
            continue;
        }
        out += c;
    }
    return out;
}

std::optional<QString> apiEndpointPath(const QString& requestPath) {
    const QString path = collapseSlashes(requestPath);
    const QString prefix = QStringLiteral("/api/");
    if (!path.startsWith(prefix)) {
        return std::nullopt;
    }
    // Keeps the last slash of the five-character prefix: mid(4) of "/api/base/login" is
    // "/base/login".
    return path.mid(prefix.size() - 1);
}

bool isTestHookPath(const QString& requestPath) {
    return collapseSlashes(requestPath).startsWith(QStringLiteral("/__test/"));
}

}  // namespace devserver
