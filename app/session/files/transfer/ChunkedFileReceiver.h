// Receives one file on its data channel: chunks are written strictly in file order into a file of
// its own in a temporary folder (all chunks that continue the file in one write off the UI
// thread), each chunk is acknowledged, and the complete file is moved into the target folder
// under a free name. A chunk in memory with its write queued is acknowledged at once while the
// bytes waiting for the disk stay within kEarlyAcknowledgedBytes: the sender's window then spans
// the channel's round trip only, not the disk's too. Beyond that bound, and always for the last
// chunk, the acknowledgement waits for the write; a write that fails still ends the file. Whatever
// in a chunk does not fit the transfer (an unsafe or changed name, another size, bytes past the
// end, more chunks ahead than the sender may have in flight) closes the channel and removes what
// was written.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

#include "app/session/files/transfer/FileChannelLink.h"
#include "app/session/files/transfer/FileChunkFrame.h"

namespace app {

class IncomingFile;

// Payload bytes that may be acknowledged while not yet on disk: what the sender may send on top
// of its window is held in memory up to this much.
inline constexpr qint64 kEarlyAcknowledgedBytes = 1 << 20;

// Whether a chunk just taken for writing may be acknowledged before its write returns.
// unwrittenBytes counts its own payload too; an earlier chunk whose acknowledgement waits for its
// write keeps every later one waiting as well, so acknowledgements stay in file order.
bool acknowledgeBeforeWrite(qint64 unwrittenBytes, bool lastChunk, bool earlierAckWaits);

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

    // A chunk taken from the held ones in file order, waiting for the disk.
    struct PendingWrite {
        FileChunk chunk;
        bool ackAfterWrite = false;
    };

    // Moves the chunks that continue the file into the write queue, acknowledging what may be.
    void takeReadyChunks();
    QCoro::Task<> writeQueued();
    QCoro::Task<> acknowledge(qint64 chunkStart, qint64 chunkEnd, bool complete);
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
    QMap<qint64, FileChunk> chunks_;    // arrived ahead of a missing one, by chunk start
    qint64 nextOffset_ = 0;             // where the next chunk to take starts
    std::vector<PendingWrite> writes_;  // taken, not yet handed to the disk
    qint64 unwrittenBytes_ = 0;         // payload taken and not yet written (queued or under way)
    int acksAfterWrite_ = 0;            // taken chunks whose acknowledgement waits for their write
    bool writing_ = false;
};

}  // namespace app
