/*
 * Looks up one key in os-release text, line by line, skipping blank lines and comments. The text
 * after the first "=" goes through unquote, and the scan runs to the end so that a later line can
 * replace an earlier one.
 */
#include "app/core/device/facts/OsRelease.h"

#include <QStringList>

namespace app {

namespace {

// A value as the shell would read it: one quoted or bare word.
QString unquote(const QString& raw) {
    const QString value = raw.trimmed();
    // The size test keeps a lone quote, which is both first and last character, from counting as a
    // pair. Backslashes inside single quotes stay as they are.
    if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'') {
        return value.mid(1, value.size() - 2);
    }
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
        QString out;
        const QString inner = value.mid(1, value.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            const QChar c = inner.at(i);
            const bool escape = c == u'\\' && i + 1 < inner.size();
            // Only these four characters can be escaped: \" becomes a quote, while \n keeps its
            // backslash.
            if (escape && QStringLiteral("\"\\$`").contains(inner.at(i + 1))) {
                out.append(inner.at(++i));
            } else {
                out.append(c);
            }
        }
        return out;
    }
    return value;
}

}  // namespace

std::optional<QString> osReleaseValue(const QString& text, const QString& key) {
    std::optional<QString> found;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        // Skips lines without "=" (-1) and lines with nothing before it (0).
        if (equals <= 0 || trimmed.left(equals).trimmed() != key) {
            continue;
        }
        const QString value = unquote(trimmed.mid(equals + 1));
        // An empty later value also clears an earlier one: NAME=A followed by NAME= gives nothing.
        found = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    return found;
}

}  // namespace app
