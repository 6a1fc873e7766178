#include "app/session/files/transfer/ChunkedFileSender.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>

#include "app/core/logging/AppLog.h"
#include "app/core/platform/BackgroundWork.h"
#include "app/session/files/transfer/FileChunkFrame.h"
#include "app/session/files/transfer/OutgoingFile.h"

namespace app {

namespace {

QString chunkFailure(const QString& error) {
    return QStringLiteral("Could not send chunk '%1'").arg(error);
}

}  // namespace

ChunkedFileSender::ChunkedFileSender(QString path, FileChannelLink link, QThreadPool& pool,
                                     QObject* parent)
    : QObject(parent),
      path_(std::move(path)),
      link_(std::move(link)),
      pool_(pool),
      file_(std::make_shared<OutgoingFile>(path_)),
      filename_(QFileInfo(path_).fileName()) {}

// A read still on the pool keeps the file open until it is done; it closes with its last owner.
ChunkedFileSender::~ChunkedFileSender() = default;

void ChunkedFileSender::start() {
    if (state_ != State::Idle) {
        return;
    }
    state_ = State::Opening;
    AppLog::logger().debug("SENDER: Create connection");
    open();
}

QCoro::Task<> ChunkedFileSender::open() {
    QPointer<ChunkedFileSender> self(this);
    // Each step is its own statement: temporaries inside a co_await expression are not safe with
    // this compiler.
    auto opening = startInBackground(pool_, [file = file_] { return file->open(); });
    auto openedTask = awaitBackground(std::move(opening));
    const auto opened = co_await std::move(openedTask);
    if (!self || state_ != State::Opening) {
        co_return;
    }
    if (!opened || !opened->exists) {
        AppLog::logger().warn("SENDER: no file at {}, nothing sent", path_.toStdString());
        finish({FileSendResult::Outcome::Missing, QStringLiteral("no file at %1").arg(path_)},
               true);
        co_return;
    }
    if (!opened->ok) {
        fail(opened->error);
        co_return;
    }
    fileSize_ = opened->size;
    state_ = State::Sending;
    AppLog::logger().debug("SENDER: Sending first chunk...");
    sendNextChunks();
}

void ChunkedFileSender::sendNextChunks() {
    if (state_ != State::Sending) {
        AppLog::logger().debug("SENDER: Cancelled sending chunk due to completed");
        return;
    }
    if (lastChunkStart_) {
        AppLog::logger().debug("SENDER: File sent completed, cancelled");
        return;
    }
    // The lines per chunk and per acknowledgement are at trace level: at debug level their
    // formatting and writes, a dozen a round trip, held up the thread that answers the peer.
    if (inFlight() >= kMaxChunksInFlight) {
        AppLog::logger().trace("SENDER: Already max massages in flight, cancelled");
    }
    QPointer<ChunkedFileSender> self(this);
    while (state_ == State::Sending && !lastChunkStart_ && inFlight() < kMaxChunksInFlight &&
           !ready_.empty()) {
        ReadyChunk chunk = std::move(ready_.front());
        ready_.pop_front();
        AppLog::logger().trace("SENDER: Sending chunk for {}", filename_.toStdString());
        AppLog::logger().trace("SENDER: Sending chunk: {}", chunk.start);
        unacked_.push_back(chunk.start);
        AppLog::logger().trace("Increased inFlightMessageCount {}", inFlight());
        if (chunk.last) {
            AppLog::logger().debug("SENDER: Last chunk sent");
            lastChunkStart_ = chunk.start;
        }
        // Not awaited: the channel keeps the messages in the order they were handed to it, so
        // the window fills without waiting for each hand-over.
        deliver(std::move(chunk.message));
        if (!self) {
            return;
        }
    }
    readAhead();
}

namespace {

struct ChunkBatch {
    std::vector<std::pair<qint64, QByteArray>> chunks;  // (chunk start, message) in file order
    qint64 next = 0;                                    // where the chunk after them starts
    bool reachedEnd = false;                            // the last chunk is among them
    QString error;                                      // empty when every chunk was read
};

// Worker thread: reads up to `count` chunk messages from `from` on, stopping after the last one.
ChunkBatch readChunks(OutgoingFile& file, const QString& path, const QString& filename,
                      qint64 fileSize, qint64 from, int count) {
    ChunkBatch batch;
    qint64 start = from;
    for (int i = 0; i < count && !batch.reachedEnd; ++i) {
        QByteArray message = chunkHeaderBytes(filename, start, fileSize);
        const qint64 capacity = kChunkMessageSize - message.size();
        if (capacity <= 0 && start < fileSize) {
            batch.error = QStringLiteral("file name too long");
            return batch;
        }
        // Never past the size the receiver was told: a file that grows meanwhile is cut there.
        const qint64 wanted = std::max<qint64>(0, std::min(capacity, fileSize - start));
        const OutgoingFileRead read = file.read(wanted);
        if (!read.ok) {
            batch.error = read.error;
            return batch;
        }
        if (read.bytes.size() != wanted) {
            // A file that shrank would otherwise be announced whole and never finish.
            batch.error = QStringLiteral("%1 became shorter while it was sent").arg(path);
            return batch;
        }
        message.append(read.bytes);
        batch.chunks.emplace_back(start, std::move(message));
        batch.reachedEnd = start + capacity >= fileSize;
        start += wanted;
    }
    batch.next = start;
    return batch;
}

}  // namespace

QCoro::Task<> ChunkedFileSender::readAhead() {
    const int room = kMaxChunksInFlight - static_cast<int>(ready_.size());
    if (reading_ || lastRead_ || state_ != State::Sending || room <= 0) {
        co_return;
    }
    reading_ = true;
    QPointer<ChunkedFileSender> self(this);
    // Each step is its own statement: temporaries inside a co_await expression are not safe with
    // this compiler.
    auto reading = startInBackground(pool_, [file = file_, path = path_, filename = filename_,
                                             size = fileSize_, from = nextReadStart_, room] {
        return readChunks(*file, path, filename, size, from, room);
    });
    auto readTask = awaitBackground(std::move(reading));
    const auto batch = co_await std::move(readTask);
    if (!self) {
        co_return;
    }
    reading_ = false;
    if (state_ != State::Sending) {
        co_return;
    }
    if (!batch || !batch->error.isEmpty()) {
        fail(batch ? batch->error : QStringLiteral("the read did not run"));
        co_return;
    }
    for (std::size_t i = 0; i < batch->chunks.size(); ++i) {
        const bool last = batch->reachedEnd && i + 1 == batch->chunks.size();
        ready_.push_back({batch->chunks[i].first, batch->chunks[i].second, last});
    }
    nextReadStart_ = batch->next;
    lastRead_ = batch->reachedEnd;
    sendNextChunks();
}

QCoro::Task<> ChunkedFileSender::deliver(QByteArray message) {
    QPointer<ChunkedFileSender> self(this);
    // A local copy: the link may go with this sender while the send is under way.
    const auto sendBinary = link_.sendBinary;
    auto sending = sendBinary(std::move(message));
    const bool sent = co_await std::move(sending);
    if (!self || state_ != State::Sending || sent) {
        co_return;
    }
    fail(QStringLiteral("the channel did not take the message"));
}

void ChunkedFileSender::fail(const QString& error) {
    AppLog::logger().error("SENDER: {}", error.toStdString());
    finish({FileSendResult::Outcome::Failed, chunkFailure(error)}, true);
}

void ChunkedFileSender::handleText(const QString& text) {
    const ChunkAckParse parsed = parseChunkAck(text);
    if (parsed.kind != ChunkAckParse::Kind::Ack) {
        AppLog::logger().debug("Unknown message {}", text.toStdString());
        return;
    }
    if (state_ != State::Sending) {
        return;
    }
    const qint64 chunk = parsed.ack.chunkStart;
    const bool complete = parsed.ack.fileComplete;
    if (lastAck_ && chunk <= *lastAck_) {
        AppLog::logger().debug("SENDER: ignored ack for chunk {}, already at {}", chunk, *lastAck_);
        return;
    }
    if (std::find(unacked_.begin(), unacked_.end(), chunk) == unacked_.end()) {
        // Only a chunk that went out can be acknowledged; anything else would open the window.
        AppLog::logger().warn("SENDER: ignored ack for chunk {}, which was not sent", chunk);
        return;
    }
    lastAck_ = chunk;
    // The receiver writes in order: this acknowledgement covers every chunk before it too.
    while (!unacked_.empty() && unacked_.front() <= chunk) {
        unacked_.pop_front();
    }
    AppLog::logger().trace("SENDER: Decreased inFlightMessageCount {}", inFlight());
    AppLog::logger().trace("SENDER: Received ack for chunk: {} Completed: {}", chunk, complete);
    QPointer<ChunkedFileSender> self(this);
    if (onProgress) {
        onProgress(chunk, fileSize_);
        if (!self) {
            return;
        }
    }
    if (lastChunkStart_ && chunk == *lastChunkStart_) {
        if (!complete) {
            finish({FileSendResult::Outcome::Failed,
                    QStringLiteral("the receiver did not take the whole file")},
                   true);
            return;
        }
        AppLog::logger().debug("SENDER: File successfully sent and acknowledged");
        if (onProgress) {
            onProgress(fileSize_, fileSize_);
            if (!self) {
                return;
            }
        }
        finish({FileSendResult::Outcome::Done, {}}, true);
        return;
    }
    AppLog::logger().trace("SENDER: Sending next chunk...");
    sendNextChunks();
}

void ChunkedFileSender::channelClosed() {
    if (state_ == State::Finished) {
        return;
    }
    AppLog::logger().warn("SENDER: channel closed before {} was sent", filename_.toStdString());
    finish({FileSendResult::Outcome::Failed, QStringLiteral("the channel closed")}, false);
}

void ChunkedFileSender::finish(FileSendResult result, bool closeChannel) {
    state_ = State::Finished;
    pool_.start([file = file_] { file->close(); });
    QPointer<ChunkedFileSender> self(this);
    if (closeChannel && link_.close) {
        link_.close();
    }
    if (self && onFinished) {
        onFinished(result);
    }
}

}  // namespace app
