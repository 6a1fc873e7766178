/*
 * Reads one file in chunks for sending: open() reports whether the path exists and its size, then
 * each read() goes on where the previous one stopped, with one mutex guarding the handle.
 */
#include "app/session/files/transfer/OutgoingFile.h"

#include <QFileInfo>

namespace app {

OutgoingFile::OutgoingFile(QString path) : path_(std::move(path)) {}

OutgoingFile::~OutgoingFile() = default;

OutgoingFileOpen OutgoingFile::open() {
    const std::lock_guard lock(mutex_);
    const QFileInfo info(path_);
    if (!info.exists() || !info.isFile()) {
        return {info.exists(), false, 0,
                info.exists() ? QStringLiteral("%1 is not a file").arg(path_) : QString()};
    }
    file_ = std::make_unique<QFile>(path_);
    if (!file_->open(QIODevice::ReadOnly)) {
        QString error = QStringLiteral("cannot read %1: %2").arg(path_, file_->errorString());
        // Without a handle, a later read() answers that the file is not open.
        file_.reset();
        return {true, false, 0, error};
    }
    return {true, true, file_->size(), {}};
}

OutgoingFileRead OutgoingFile::read(qint64 maxBytes) {
    const std::lock_guard lock(mutex_);
    if (!file_ || !file_->isOpen()) {
        return {false, {}, QStringLiteral("%1 is not open").arg(path_)};
    }
    // One QFile read may return fewer bytes than asked, so the loop fills the chunk. With maxBytes
    // = 100 and 30 bytes left, the chunk has 30 bytes and the next one is empty, still with ok =
    // true.
    QByteArray bytes;
    while (bytes.size() < maxBytes) {
        const QByteArray part = file_->read(maxBytes - bytes.size());
        if (part.isEmpty()) {
            if (file_->error() != QFileDevice::NoError) {
                return {false, {}, file_->errorString()};
            }
            break;  // the end of the file
        }
        bytes.append(part);
    }
    return {true, std::move(bytes), {}};
}

void OutgoingFile::close() {
    const std::lock_guard lock(mutex_);
    if (file_) {
        file_->close();
    }
}

}  // namespace app
