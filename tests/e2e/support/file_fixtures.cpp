/*
 * Makes files with repeatable bytes, hashes them, works out how much of a file fits beside the
 * JSON header in a 16000-byte chunk message, and writes a logging shell script as xdg-open.
 */
#include "tests/e2e/support/file_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace e2e {

bool writeRandomFile(const QString& path, qint64 size, quint32 seed) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QRandomGenerator random(seed);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 now = std::min<qint64>(left, block.size());
        // The whole block is refilled even for a short last write, so with one seed a smaller file
        // is a prefix of a larger one.
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (file.write(block.constData(), now) != now) {
            return false;
        }
        left -= now;
    }
    return true;
}

std::optional<QByteArray> fileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The device is hashed as a stream, so large files are not held in memory.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        return std::nullopt;
    }
    return hash.result().toHex();
}

qint64 firstChunkPayload(const QString& name, qint64 fileSize) {
    // Written out by hand rather than through a JSON writer: the key order is part of the format.
    const QByteArray quotedName =
        QJsonDocument(QJsonObject{{QStringLiteral("n"), name}}).toJson(QJsonDocument::Compact);
    // {"n":"..."} -> "..."
    const QByteArray nameText = quotedName.mid(5, quotedName.size() - 6);
    const QByteArray header = QByteArray(R"({"version":1,"filename":)") + nameText +
                              R"(,"messageSize":16000,"chunkStart":0,"fileSize":)" +
                              QByteArray::number(fileSize) + R"(,"meta":{"type":"file"}})";
    // For "a.bin" and size 15000 the header is 107 bytes; less one for the newline, that leaves
    // 15892.
    return 16000 - header.size() - 1;
}

qint64 onePayloadFileSize(const QString& name) {
    // The header holds the size, so the size is found where the two agree.
    qint64 size = 15000;
    // A size with more digits lengthens the header and shrinks the payload. For "a.bin", 15000
    // gives 15892, which has five digits too and so gives itself again.
    for (int step = 0; step < 8; ++step) {
        size = firstChunkPayload(name, size);
    }
    return size;
}

bool writeStandInOpener(const QString& folder, const QString& logFile) {
    QDir().mkpath(folder);
    QFile script(QDir(folder).filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray body = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                            QFile::encodeName(logFile) + "'; done\n";
    // Without the execute permission a PATH lookup would pass the script over.
    return script.write(body) == body.size() &&
           script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner);
}

}  // namespace e2e
