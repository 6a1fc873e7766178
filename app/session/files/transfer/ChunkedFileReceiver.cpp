/*
 * Puts a file together from chunk messages that may arrive out of order, writes it through a
 * thread pool and moves it to its target folder. handleMessage() checks a chunk and holds it by
 * its offset, takeReadyChunks() queues the unbroken run from nextOffset_, writeQueued() appends it
 * in batches, and moveIntoPlace() follows the last one. The state goes from Waiting through
 * Receiving and Moving to Finished, with a failure leading straight to Finished. Progress
 * callbacks, sends and awaited disk work may end the receiver, so self and state_ are checked
 * again after them.
 */
#include "app/session/files/transfer/ChunkedFileReceiver.h"

#include <QPointer>

#include "app/core/logging/AppLog.h"
#include "app/core/platform/BackgroundWork.h"
#include "app/session/files/transfer/IncomingFile.h"
#include "app/session/files/transfer/ReceivedFileStore.h"

namespace app {

namespace {

#ifdef Q_OS_WIN
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

}  // namespace

// Early acknowledgements open the sender's window while the disk still works, up to
// kEarlyAcknowledgedBytes not yet written. Once one chunk has to wait for its write, those after
// it wait too, so acknowledgements start in chunk order.
bool acknowledgeBeforeWrite(qint64 unwrittenBytes, bool lastChunk, bool earlierAckWaits) {
    // The last chunk's acknowledgement tells the sender the file is whole, so it must be on disk.
    return !lastChunk && !earlierAckWaits && unwrittenBytes <= kEarlyAcknowledgedBytes;
}

ChunkedFileReceiver::ChunkedFileReceiver(FileChannelLink link, qint64 expectedFileSize,
                                         QString targetFolder, QThreadPool& pool, QObject* parent)
    : QObject(parent),
      link_(std::move(link)),
      expectedFileSize_(expectedFileSize),
      targetFolder_(std::move(targetFolder)),
      pool_(pool) {}

ChunkedFileReceiver::~ChunkedFileReceiver() {
    // A file given up half-way is not left behind. One being moved is the move's to finish.
    if (state_ == State::Receiving && file_) {
        // The lambda holds its own share of the file, so the discard can run after the receiver is
        // gone.
        pool_.start([file = file_] { file->discard(); });
    }
}

void ChunkedFileReceiver::handleMessage(const QByteArray& message) {
    if (state_ == State::Moving || state_ == State::Finished) {
        AppLog::logger().debug("RECEIVER: message after the end of the file ignored");
        return;
    }
    // The lines per chunk are at trace level: at debug level they held up the thread that
    // answers the peer.
    AppLog::logger().trace("Handling data message");
    FileChunkParse parsed = parseChunk(message);
    if (!parsed.chunk) {
        // Not acknowledged: the sender's window stays taken by it.
        AppLog::logger().warn("RECEIVER: unreadable chunk: {}", parsed.error.toStdString());
        return;
    }
    FileChunk& chunk = *parsed.chunk;
    // The name comes from the message and is used to make the IncomingFile below, so it is checked
    // before any state changes.
    if (!isSafeFileName(chunk.filename, kWindowsNames)) {
        fail(QStringLiteral("unsafe file name \"%1\"").arg(chunk.filename), true);
        return;
    }
    if (chunk.fileSize != expectedFileSize_) {
        fail(QStringLiteral("chunk for a file of %1 bytes, expected %2")
                 .arg(chunk.fileSize)
                 .arg(expectedFileSize_),
             true);
        return;
    }
    // Compared without adding: a start near the largest offset would overflow the sum.
    if (chunk.chunkStart > chunk.fileSize - chunk.payload.size()) {
        // With a 10-byte file and a 4-byte payload the last start that fits is 6; a start of 7
        // ends up here.
        fail(QStringLiteral("chunk of %1 bytes at %2 runs past the end of the file (%3 bytes)")
                 .arg(chunk.payload.size())
                 .arg(chunk.chunkStart)
                 .arg(chunk.fileSize),
             true);
        return;
    }
    // The first chunk that passes the checks fixes the name, whatever its offset; later ones must
    // carry the same.
    if (state_ == State::Waiting) {
        filename_ = chunk.filename;
        file_ = std::make_shared<IncomingFile>(filename_);
        state_ = State::Receiving;
        AppLog::logger().debug("RECEIVER: New file transfer started");
    } else if (chunk.filename != filename_) {
        fail(QStringLiteral("chunk for \"%1\" while \"%2\" is received")
                 .arg(chunk.filename, filename_),
             true);
        return;
    }
    // nextOffset_ moves when a chunk is queued, so this also drops a repeat of one still on its
    // way to the disk.
    if (chunk.chunkStart < nextOffset_) {
        AppLog::logger().debug("RECEIVER: chunk {} was written already", chunk.chunkStart);
        return;
    }
    const qint64 chunkStart = chunk.chunkStart;
    chunks_.insert(chunkStart, std::move(chunk));
    if (chunks_.size() > kMaxChunksInFlight) {
        fail(QStringLiteral("more than %1 chunks ahead of the missing one at %2")
                 .arg(kMaxChunksInFlight)
                 .arg(nextOffset_),
             true);
        return;
    }
    QPointer<ChunkedFileReceiver> self(this);
    if (onProgress) {
        onProgress(chunkStart, expectedFileSize_);
        if (!self || state_ != State::Receiving) {
            return;
        }
    }
    takeReadyChunks();
}

void ChunkedFileReceiver::takeReadyChunks() {
    QPointer<ChunkedFileReceiver> self(this);
    // With 100-byte chunks, if those at 100 and 200 are held and the missing one at 0 arrives,
    // this loop queues all three; if only 0 and 200 are there, it stops at 100.
    for (auto next = chunks_.find(nextOffset_); next != chunks_.end();
         next = chunks_.find(nextOffset_)) {
        FileChunk chunk = std::move(next.value());
        chunks_.erase(next);
        // Taken now, so a copy of it that arrives later counts as written.
        nextOffset_ = chunk.end();
        // Counted before the decision below, so a chunk's own bytes are part of the limit it is
        // judged by.
        unwrittenBytes_ += chunk.payload.size();
        const bool last = chunk.end() == chunk.fileSize;
        const bool early = acknowledgeBeforeWrite(unwrittenBytes_, last, acksAfterWrite_ > 0);
        if (!early) {
            ++acksAfterWrite_;
        }
        // The offsets are copied since chunk is moved into the queue before acknowledge() needs
        // them.
        const qint64 chunkStart = chunk.chunkStart;
        const qint64 chunkEnd = chunk.end();
        AppLog::logger().trace("RECEIVER: Chunk received {} of {} of {}", chunkStart,
                               chunk.fileSize, filename_.toStdString());
        writes_.push_back({std::move(chunk), !early});
        if (early) {
            acknowledge(chunkStart, chunkEnd, false);
            if (!self || state_ != State::Receiving) {
                return;
            }
        }
    }
    if (!chunks_.empty()) {
        AppLog::logger().debug("RECEIVER: Waiting, {} chunk not available", nextOffset_);
    }
    writeQueued();
}

QCoro::Task<> ChunkedFileReceiver::writeQueued() {
    if (writing_) {
        // The run under way writes what was queued meanwhile when its turn comes.
        AppLog::logger().trace("RECEIVER: Skipping, already processing message");
        co_return;
    }
    QPointer<ChunkedFileReceiver> self(this);
    writing_ = true;
    // Chunks queued while a batch is on its way to the disk are picked up by the next turn; having
    // one run at a time keeps the appends in offset order.
    while (state_ == State::Receiving && !writes_.empty()) {
        // Everything queued goes to the disk in one trip through the pool.
        std::vector<PendingWrite> batch = std::move(writes_);
        writes_.clear();
        // Chunks are queued in offset order, so the last of the batch tells whether it reaches the
        // end of the file.
        const bool complete = batch.back().chunk.end() == batch.back().chunk.fileSize;
        std::vector<QByteArray> payloads;
        payloads.reserve(batch.size());
        for (const PendingWrite& write : batch) {
            // batch itself stays here for the acknowledgements after the write; QByteArray shares
            // its data, so this copies no bytes.
            payloads.push_back(write.chunk.payload);
        }
        // Each step is its own statement: temporaries inside a co_await expression are not safe
        // with this compiler.
        auto writing =
            startInBackground(pool_, [file = file_, payloads = std::move(payloads), complete] {
                IncomingFileWrite written{true, {}};
                for (std::size_t i = 0; i < payloads.size() && written.ok; ++i) {
                    // The closing flag goes only to the final payload of a complete file, and the
                    // loop ends at the first append that fails.
                    written = file->append(payloads[i], complete && i + 1 == payloads.size());
                }
                return written;
            });
        auto writtenTask = awaitBackground(std::move(writing));
        const auto written = co_await std::move(writtenTask);
        if (!self) {
            co_return;
        }
        // fail() may have run during the write, and it has already discarded the file and
        // reported.
        if (state_ != State::Receiving) {
            break;
        }
        if (!written || !written->ok) {
            // Chunks acknowledged before this write do not make it good: the file fails whole.
            fail(written ? written->error : QStringLiteral("the write did not run"), true);
            co_return;
        }
        for (const PendingWrite& write : batch) {
            unwrittenBytes_ -= write.chunk.payload.size();
        }
        if (complete) {
            // From here a closing channel takes nothing away: the whole file is on disk.
            state_ = State::Moving;
        }
        // Not awaited one by one, so the sender's window opens by all of them at once.
        for (const PendingWrite& write : batch) {
            if (!write.ackAfterWrite) {
                continue;
            }
            --acksAfterWrite_;
            acknowledge(write.chunk.chunkStart, write.chunk.end(),
                        write.chunk.end() == write.chunk.fileSize);
            if (!self || state_ == State::Finished) {
                co_return;
            }
        }
        if (complete) {
            AppLog::logger().debug("RECEIVER: File received: {}", filename_.toStdString());
            writing_ = false;
            co_await moveIntoPlace();
            co_return;
        }
    }
    writing_ = false;
}

QCoro::Task<> ChunkedFileReceiver::acknowledge(qint64 chunkStart, qint64 chunkEnd, bool complete) {
    QPointer<ChunkedFileReceiver> self(this);
    const auto sendText = link_.sendText;
    auto sending = sendText(chunkAckText(chunkStart, complete));
    const bool acknowledged = co_await std::move(sending);
    if (!self) {
        co_return;
    }
    if (!acknowledged) {
        // A lost acknowledgement for the last chunk is only passed over: the whole file is on disk
        // and the move goes on.
        if (!complete && state_ == State::Receiving) {
            fail(QStringLiteral("could not acknowledge chunk %1").arg(chunkStart), true);
        }
        co_return;
    }
    AppLog::logger().trace("RECEIVER: Sent ack for chunk {}-{}. Completed: {}", chunkStart,
                           chunkEnd, complete);
}

QCoro::Task<> ChunkedFileReceiver::moveIntoPlace() {
    QPointer<ChunkedFileReceiver> self(this);
    // The task has its own share of the file and a copy of the folder, so a started move finishes
    // without the receiver.
    auto moving = startInBackground(pool_, [file = file_, folder = targetFolder_] {
        StoredFile result = ReceivedFileStore::moveToDownloads(file->path(), folder);
        if (result.ok) {
            file->removeEmptyFolder();
        }
        return result;
    });
    auto storedTask = awaitBackground(std::move(moving));
    const auto stored = co_await std::move(storedTask);
    if (!self) {
        co_return;
    }
    FileReceiveResult result;
    if (stored && stored->ok) {
        result.ok = true;
        result.finalPath = stored->path;
    } else {
        // The file is not discarded after a failed move; tempPath tells the caller where to look.
        result.tempPath = stored ? stored->path : file_->path();
        result.error = stored ? stored->error : QStringLiteral("the move did not run");
    }
    report(result);
}

void ChunkedFileReceiver::channelClosed() {
    if (state_ == State::Moving || state_ == State::Finished) {
        return;
    }
    // This is also reached while still Waiting: a channel that closes before its first chunk is
    // reported as a failure too.
    fail(QStringLiteral("the channel closed before the file was complete"), false);
}

void ChunkedFileReceiver::fail(const QString& error, bool closeChannel) {
    AppLog::logger().error("RECEIVER: {}", error.toStdString());
    // Set before anything is called, so a channelClosed() coming from link_.close() returns at
    // once and the failure is reported once.
    state_ = State::Finished;
    chunks_.clear();
    writes_.clear();
    if (file_) {
        pool_.start([file = file_] { file->discard(); });
    }
    QPointer<ChunkedFileReceiver> self(this);
    if (closeChannel && link_.close) {
        link_.close();
    }
    if (self) {
        report({false, {}, {}, error});
    }
}

void ChunkedFileReceiver::report(const FileReceiveResult& result) {
    state_ = State::Finished;
    if (onFinished) {
        onFinished(result);
    }
}

}  // namespace app
