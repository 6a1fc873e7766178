/*
 * Writes one received file into a temporary folder of its own, chunk by chunk. The first append
 * creates folder and file, later ones go on with the same handle, and the one marked last closes
 * it. Discarding sets a flag under the same mutex as the writes, so a chunk that comes later is
 * refused.
 */
#include "app/session/files/transfer/IncomingFile.h"

#include <QDir>
#include <QTemporaryDir>

namespace app {

IncomingFile::IncomingFile(QString filename) : filename_(std::move(filename)) {}

IncomingFile::~IncomingFile() = default;

IncomingFileWrite IncomingFile::append(const QByteArray& bytes, bool last) {
    const std::lock_guard lock(mutex_);
    if (discarded_) {
        return {false, QStringLiteral("the transfer was ended")};
    }
    if (!file_) {
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/telmora-receive-XXXXXX"));
        if (!folder.isValid()) {
            return {
                false,
                QStringLiteral("Unable to get temporary directory: %1").arg(folder.errorString())};
        }
        // The folder must outlive this local object, whose destructor would otherwise delete it;
        // discard() or removeEmptyFolder() removes it later.
        folder.setAutoRemove(false);
        folder_ = folder.path();
        path_ = folder.filePath(filename_);
        file_ = std::make_unique<QFile>(path_);
        if (!file_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return {false, QStringLiteral("cannot create %1: %2").arg(path_, file_->errorString())};
        }
    }
    // file_ stays set after closing, so a chunk after the last one ends here rather than creating
    // a second file.
    if (!file_->isOpen()) {
        return {false, QStringLiteral("%1 is already complete").arg(path_)};
    }
    if (file_->write(bytes) != bytes.size()) {
        return {false, QStringLiteral("cannot write %1: %2").arg(path_, file_->errorString())};
    }
    if (last) {
        if (!file_->flush()) {
            return {false, QStringLiteral("cannot write %1: %2").arg(path_, file_->errorString())};
        }
        file_->close();
    }
    return {true, {}};
}

void IncomingFile::discard() {
    const std::lock_guard lock(mutex_);
    discarded_ = true;
    if (file_) {
        file_->close();
    }
    if (!folder_.isEmpty()) {
        QDir(folder_).removeRecursively();
    }
}

void IncomingFile::removeEmptyFolder() {
    const std::lock_guard lock(mutex_);
    if (!folder_.isEmpty()) {
        // rmdir refuses a folder that still holds something, so a file not yet moved out is kept.
        QDir().rmdir(folder_);
    }
}

QString IncomingFile::path() const {
    const std::lock_guard lock(mutex_);
    return path_;
}

}  // namespace app
