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
        pool_.start([file = file_] { file->discard(); });
    }
}

void ChunkedFileReceiver::handleMessage(const QByteArray& message) {
    if (state_ == State::Moving || state_ == State::Finished) {
        AppLog::logger().debug("RECEIVER: message after the end of the file ignored");
        return;
    }
    AppLog::logger().debug("Handling data message");
    FileChunkParse parsed = parseChunk(message);
    if (!parsed.chunk) {
        // Not acknowledged: the sender's window stays taken by it.
        AppLog::logger().warn("RECEIVER: unreadable chunk: {}", parsed.error.toStdString());
        return;
    }
    FileChunk& chunk = *parsed.chunk;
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
        fail(QStringLiteral("chunk of %1 bytes at %2 runs past the end of the file (%3 bytes)")
                 .arg(chunk.payload.size())
                 .arg(chunk.chunkStart)
                 .arg(chunk.fileSize),
             true);
        return;
    }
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
        if (!self) {
            return;
        }
    }
    writeNextChunks();
}

QCoro::Task<> ChunkedFileReceiver::writeNextChunks() {
    if (processing_) {
        // The run under way writes this chunk too when its turn comes.
        AppLog::logger().debug("RECEIVER: Skipping, already processing message");
        co_return;
    }
    QPointer<ChunkedFileReceiver> self(this);
    processing_ = true;
    while (state_ == State::Receiving) {
        // Every chunk that continues the file goes to the disk in one trip through the pool.
        std::vector<FileChunk> run;
        for (auto next = chunks_.find(nextOffset_); next != chunks_.end();
             next = chunks_.find(nextOffset_)) {
            // Taken now, so a copy of it that arrives during the write counts as written.
            nextOffset_ = next.value().end();
            run.push_back(std::move(next.value()));
            chunks_.erase(next);
        }
        if (run.empty()) {
            AppLog::logger().debug("RECEIVER: Waiting, {} chunk not available", nextOffset_);
            break;
        }
        const bool complete = run.back().end() == run.back().fileSize;
        std::vector<QByteArray> payloads;
        payloads.reserve(run.size());
        for (const FileChunk& chunk : run) {
            AppLog::logger().debug("RECEIVER: Chunk received {} of {} of {}", chunk.chunkStart,
                                   chunk.fileSize, filename_.toStdString());
            payloads.push_back(chunk.payload);
        }
        // Each step is its own statement: temporaries inside a co_await expression are not safe
        // with this compiler.
        auto writing =
            startInBackground(pool_, [file = file_, payloads = std::move(payloads), complete] {
                IncomingFileWrite written{true, {}};
                for (std::size_t i = 0; i < payloads.size() && written.ok; ++i) {
                    written = file->append(payloads[i], complete && i + 1 == payloads.size());
                }
                return written;
            });
        auto writtenTask = awaitBackground(std::move(writing));
        const auto written = co_await std::move(writtenTask);
        if (!self) {
            co_return;
        }
        if (state_ != State::Receiving) {
            break;
        }
        if (!written || !written->ok) {
            fail(written ? written->error : QStringLiteral("the write did not run"), true);
            co_return;
        }
        if (complete) {
            // From here a closing channel takes nothing away: the whole file is on disk.
            state_ = State::Moving;
        }
        // Every chunk is acknowledged on its own, in order; the acknowledgements are not awaited
        // one by one, so the sender's window opens by the whole run at once.
        for (const FileChunk& chunk : run) {
            acknowledge(chunk, chunk.end() == chunk.fileSize);
            if (!self || state_ == State::Finished) {
                co_return;
            }
        }
        if (complete) {
            AppLog::logger().debug("RECEIVER: File received: {}", filename_.toStdString());
            processing_ = false;
            co_await moveIntoPlace();
            co_return;
        }
    }
    processing_ = false;
}

QCoro::Task<> ChunkedFileReceiver::acknowledge(FileChunk chunk, bool complete) {
    QPointer<ChunkedFileReceiver> self(this);
    const auto sendText = link_.sendText;
    auto sending = sendText(chunkAckText(chunk.chunkStart, complete));
    const bool acknowledged = co_await std::move(sending);
    if (!self) {
        co_return;
    }
    if (!acknowledged && !complete) {
        if (state_ == State::Receiving) {
            fail(QStringLiteral("could not acknowledge chunk %1").arg(chunk.chunkStart), true);
        }
        co_return;
    }
    AppLog::logger().debug("RECEIVER: Sent ack for chunk {}-{}. Completed: {}", chunk.chunkStart,
                           chunk.end(), complete);
}

QCoro::Task<> ChunkedFileReceiver::moveIntoPlace() {
    QPointer<ChunkedFileReceiver> self(this);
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
        result.tempPath = stored ? stored->path : file_->path();
        result.error = stored ? stored->error : QStringLiteral("the move did not run");
    }
    report(result);
}

void ChunkedFileReceiver::channelClosed() {
    if (state_ == State::Moving || state_ == State::Finished) {
        return;
    }
    fail(QStringLiteral("the channel closed before the file was complete"), false);
}

void ChunkedFileReceiver::fail(const QString& error, bool closeChannel) {
    AppLog::logger().error("RECEIVER: {}", error.toStdString());
    state_ = State::Finished;
    chunks_.clear();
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
