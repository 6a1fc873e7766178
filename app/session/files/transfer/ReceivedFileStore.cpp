/*
 * Moves a finished temporary file into the receive folder under the first free name, without
 * replacing what is there. moveToDownloads() builds one candidate name after the other and tries a
 * rename first; when a rename cannot work between the two places, it copies into a newly created
 * file and removes the source. Both ways give the same kind of result, which decides between
 * success, the next name and giving up. With no folder given, the target is one under the
 * documents folder, created on demand.
 */
#include "app/session/files/transfer/ReceivedFileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/core/logging/AppLog.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

namespace app {

namespace {

// Past this many taken names something is wrong with the folder; give up rather than loop.
constexpr int kMaxCandidates = 10000;

// How one attempt at a candidate name ended: Exists moves on to the next number, OtherVolume
// switches to copying, Failed ends the whole move.
enum class Take { Taken, Exists, OtherVolume, Failed };

// Adds a slash only when the folder does not end with one: "a" and "a/" joined with "b" both give
// "a/b".
QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

#ifdef Q_OS_LINUX
QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Moves `from` to `to` only when nothing is at `to`, as one step of the file system.
Take renameNoReplace(const QString& from, const QString& to, QString& error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return Take::Taken;
    }
    // errno is saved at once, since later calls may overwrite it.
    int failure = errno;
    if (failure == EEXIST) {
        return Take::Exists;
    }
    if (failure == EXDEV) {
        return Take::OtherVolume;
    }
    if (failure == EINVAL || failure == ENOSYS || failure == EOPNOTSUPP) {
        // The file system cannot rename without replacing; a new hard link fails on an existing
        // name just the same.
        if (::link(source.constData(), target.constData()) == 0) {
            // The file has both names now. If the old one cannot be removed, the move still
            // counts, as the target is already in place.
            if (::unlink(source.constData()) != 0) {
                AppLog::logger().warn("received file in place, its temporary name stays: {}",
                                      from.toStdString());
            }
            return Take::Taken;
        }
        failure = errno;
        if (failure == EEXIST) {
            return Take::Exists;
        }
        if (failure == EXDEV || failure == EPERM || failure == EOPNOTSUPP) {
            return Take::OtherVolume;  // no hard links here: copy
        }
    }
    error = QStringLiteral("cannot move %1 to %2: %3").arg(from, to, errnoText(failure));
    return Take::Failed;
}
#else
Take renameNoReplace(const QString& from, const QString& to, QString& error) {
    if (QFileInfo::exists(to)) {
        return Take::Exists;
    }
    // Qt renames without replacing here; a failure with the target still free is a move that
    // needs a copy.
    if (QFile::rename(from, to)) {
        return Take::Taken;
    }
    if (QFileInfo::exists(to)) {
        return Take::Exists;
    }
    Q_UNUSED(error);
    return Take::OtherVolume;
}
#endif

// Copies into a file that this call creates, so nothing that exists is ever written to.
Take copyExclusive(const QString& from, const QString& to, QString& error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
        return Take::Failed;
    }
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // NewOnly also fails on a symbolic link whose target is missing. exists() follows the link
        // and reports nothing there, so the link itself is checked too.
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
            return Take::Exists;
        }
        error = QStringLiteral("cannot create %1: %2").arg(to, target.errorString());
        return Take::Failed;
    }
    constexpr qint64 kBlock = 1 << 16;
    while (!source.atEnd()) {
        const QByteArray block = source.read(kBlock);
        // An empty block alone is no failure; only together with a read error does it end the
        // copy.
        if (block.isEmpty() && source.error() != QFileDevice::NoError) {
            error = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
            // The partial target was created by this call, so removing it touches nothing older
            // and frees the name again.
            target.remove();
            return Take::Failed;
        }
        if (target.write(block) != block.size()) {
            error = QStringLiteral("cannot write %1: %2").arg(to, target.errorString());
            target.remove();
            return Take::Failed;
        }
    }
    // The flush brings out write errors still held back by Qt's buffer, before the source is
    // removed.
    if (!target.flush()) {
        error = QStringLiteral("cannot write %1: %2").arg(to, target.errorString());
        target.remove();
        return Take::Failed;
    }
    target.close();
    source.close();
    // The copy is complete by now, so a source that cannot be removed is only logged and the
    // result is still Taken.
    if (!QFile::remove(from)) {
        AppLog::logger().warn("received file copied, its temporary file stays: {}",
                              from.toStdString());
    }
    return Take::Taken;
}

// Logs the failure and returns the temporary path, so the caller still knows where the file lies.
StoredFile failed(const QString& tempFile, const QString& error) {
    AppLog::logger().debug("ERROR: {}", error.toStdString());
    AppLog::logger().error("moveToDownloadsFailed {}", error.toStdString());
    return {false, tempFile, error};
}

}  // namespace

QString ReceivedFileStore::receiveFolderPath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        AppLog::logger().error("Unable to get application documents directory");
        return {};
    }
    return joined(documents, QStringLiteral("telmora/"));
}

QString ReceivedFileStore::receiveFolder() {
    const QString path = receiveFolderPath();
    if (!path.isEmpty() && !QDir().mkpath(path)) {
        AppLog::logger().error("createDirectory error {}", path.toStdString());
    }
    return path;
}

// For "a.txt" the names run "a.txt", "1 a.txt", "2 a.txt"; the number goes in front, so the
// extension stays.
QString ReceivedFileStore::candidateName(const QString& name, int n) {
    return n == 0 ? name : QString::number(n) + QLatin1Char(' ') + name;
}

StoredFile ReceivedFileStore::moveToDownloads(const QString& tempFile, const QString& folder) {
    const QString target = folder.isEmpty() ? receiveFolder() : folder;
    if (target.isEmpty()) {
        return failed(tempFile, QStringLiteral("no folder to receive into"));
    }
    const QString name = QFileInfo(tempFile).fileName();
    // Once a rename has met another volume, the remaining candidates skip it: if "a.txt" needs a
    // copy but exists, "1 a.txt" is copied directly.
    bool copy = false;
    for (int n = 0; n < kMaxCandidates; ++n) {
        const QString candidate = joined(target, candidateName(name, n));
        QString error;
        Take take = copy ? Take::OtherVolume : renameNoReplace(tempFile, candidate, error);
        if (take == Take::OtherVolume) {
            copy = true;
            take = copyExclusive(tempFile, candidate, error);
        }
        switch (take) {
            case Take::Taken:
                AppLog::logger().debug("RECEIVER: File received and copied to: {}",
                                       candidate.toStdString());
                return {true, candidate, {}};
            case Take::Exists:
                AppLog::logger().debug("RECEIVER: File already existed {}",
                                       candidate.toStdString());
                // This continues the for loop, not the switch, so the next round tries n + 1.
                continue;
            case Take::Failed:
                return failed(tempFile, error);
            case Take::OtherVolume:
                break;  // copyExclusive never answers this
        }
    }
    return failed(tempFile, QStringLiteral("no free name for %1 in %2").arg(name, target));
}

}  // namespace app
