// Helpers for the transfer tests: files with known bytes, and a channel link that records what
// was sent.
#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include "app/session/files/transfer/FileChannelLink.h"

namespace tmtest {

inline QByteArray randomBytes(qint64 size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(generator.bounded(256));
    }
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Every entry under a folder, hidden ones included, as paths relative to it.
inline QStringList entriesUnder(const QString& folder) {
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        found << info.fileName();
        if (info.isDir() && !info.isSymLink()) {
            for (const QString& inner : entriesUnder(info.filePath())) {
                found << info.fileName() + QLatin1Char('/') + inner;
            }
        }
    }
    found.sort();
    return found;
}

// A link whose sends succeed (or not) at once and are kept in order.
struct RecordingLink {
    QList<QByteArray> binaries;
    QStringList texts;
    int closes = 0;
    bool acceptSends = true;

    app::FileChannelLink link() {
        return {[this](QByteArray bytes) -> QCoro::Task<bool> {
                    binaries.append(bytes);
                    co_return acceptSends;
                },
                [this](QString text) -> QCoro::Task<bool> {
                    texts.append(text);
                    co_return acceptSends;
                },
                [this] { ++closes; }};
    }
};

}  // namespace tmtest
