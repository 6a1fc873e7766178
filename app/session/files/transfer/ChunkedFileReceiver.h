// Receives one file on its data channel: chunks are written strictly in file order into a file of
// its own in a temporary folder (all chunks that continue the file in one write off the UI
// thread), each written chunk is acknowledged, and the complete file is moved
// into the target folder under a free name. Whatever in a chunk does not fit the transfer (an
// unsafe or changed name, another size, bytes past the end, more chunks ahead than the sender may
// have in flight) closes the channel and removes what was written.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "app/session/files/transfer/FileChannelLink.h"
#include "app/session/files/transfer/FileChunkFrame.h"

namespace app {

class IncomingFile;

struct FileReceiveResult {
    bool ok = false;
    QString finalPath;  // where the file is, when ok
    QString tempPath;   // a complete file that could not be moved stays here; else empty
    QString error;
};

class ChunkedFileReceiver : public QObject {
    Q_OBJECT
public:
    // expectedFileSize: the "fileSize" of the channel's label. targetFolder: where the finished
    // file goes; empty means the receive folder. The pool must outlive the receiver.
    ChunkedFileReceiver(FileChannelLink link, qint64 expectedFileSize, QString targetFolder,
                        QThreadPool& pool, QObject* parent = nullptr);
    ~ChunkedFileReceiver() override;

    // (chunk start, file size) of each chunk that arrives and is kept.
    std::function<void(qint64 received, qint64 total)> onProgress;
    // Called once, after the move into place or the failure.
    std::function<void(const FileReceiveResult& result)> onFinished;

    // A binary message on this channel.
    void handleMessage(const QByteArray& message);
    // The channel closed; a file not yet complete fails and its temporary folder is removed.
    void channelClosed();

    bool finished() const { return state_ == State::Finished; }
    // Chunks held ahead of a missing one.
    int heldChunks() const { return static_cast<int>(chunks_.size()); }

private:
    enum class State { Waiting, Receiving, Moving, Finished };

    QCoro::Task<> writeNextChunks();
    QCoro::Task<> acknowledge(FileChunk chunk, bool complete);
    QCoro::Task<> moveIntoPlace();
    void fail(const QString& error, bool closeChannel);
    void report(const FileReceiveResult& result);

    FileChannelLink link_;
    const qint64 expectedFileSize_;
    const QString targetFolder_;
    QThreadPool& pool_;
    State state_ = State::Waiting;
    QString filename_;
    std::shared_ptr<IncomingFile> file_;
    QMap<qint64, FileChunk> chunks_;  // arrived and not yet written, by chunk start
    qint64 nextOffset_ = 0;           // where the next chunk to write starts
    bool processing_ = false;
};

}  // namespace app
