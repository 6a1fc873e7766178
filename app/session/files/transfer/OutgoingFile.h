// The disk side of one file being sent: opened once and read chunk by chunk on a worker thread,
// so the file is never held whole in memory. The sender shares it with that work.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <mutex>

namespace app {

struct OutgoingFileOpen {
    bool exists = false;
    bool ok = false;
    qint64 size = 0;
    QString error;
};

struct OutgoingFileRead {
    bool ok = false;
    QByteArray bytes;
    QString error;
};

class OutgoingFile {
public:
    explicit OutgoingFile(QString path);
    ~OutgoingFile();
    OutgoingFile(const OutgoingFile&) = delete;
    OutgoingFile& operator=(const OutgoingFile&) = delete;

    // Opens the file for reading; `exists` is false when there is no file at the path.
    OutgoingFileOpen open();
    // Reads up to maxBytes from the current position on; fewer only at the end of the file.
    OutgoingFileRead read(qint64 maxBytes);
    void close();

private:
    const QString path_;
    std::mutex mutex_;
    std::unique_ptr<QFile> file_;
};

}  // namespace app
