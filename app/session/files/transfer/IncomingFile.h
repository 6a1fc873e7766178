// The disk side of one file being received: a temporary folder of its own under the system's
// temporary folder, and in it a file created exclusively under the sender's name, appended to
// chunk by chunk. Its calls touch the disk and run on a worker thread; the receiver shares it with
// that work, and the lock keeps a late write from racing the removal of the folder.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <mutex>

namespace app {

struct IncomingFileWrite {
    bool ok = false;
    QString error;
};

class IncomingFile {
public:
    // `filename` must already be a safe single path component.
    explicit IncomingFile(QString filename);
    ~IncomingFile();
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    // Appends the bytes, creating the folder and file at the first call; `last` closes the file
    // once they are written. Refused after discard().
    IncomingFileWrite append(const QByteArray& bytes, bool last);
    // Closes the file and removes the temporary folder with everything in it; later appends fail.
    void discard();
    // Removes the temporary folder when it is empty (after the file was moved out of it).
    void removeEmptyFolder();

    // The temporary file's path; empty before the first append.
    QString path() const;

private:
    const QString filename_;
    mutable std::mutex mutex_;
    QString folder_;
    QString path_;
    std::unique_ptr<QFile> file_;
    bool discarded_ = false;
};

}  // namespace app
