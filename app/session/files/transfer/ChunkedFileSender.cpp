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
        AppLog::logger().error("SENDER: {}", opened->error.toStdString());
        finish({FileSendResult::Outcome::Failed, chunkFailure(opened->error)}, true);
        co_return;
    }
    fileSize_ = opened->size;
    state_ = State::Sending;
    AppLog::logger().debug("SENDER: Sending first chunk...");
    sendNextChunks();
}

QCoro::Task<> ChunkedFileSender::sendNextChunks() {
    if (state_ != State::Sending) {
        AppLog::logger().debug("SENDER: Cancelled sending chunk due to completed");
        co_return;
    }
    if (lastChunkStart_) {
        AppLog::logger().debug("SENDER: File sent completed, cancelled");
        co_return;
    }
    if (inFlight() >= kMaxChunksInFlight) {
        AppLog::logger().debug("SENDER: Already max massages in flight, cancelled");
        co_return;
    }
    if (sending_) {
        // The run under way carries on with the next chunks.
        AppLog::logger().debug("SENDER: Already sending chunk, cancelled");
        co_return;
    }
    QPointer<ChunkedFileSender> self(this);
    sending_ = true;
    while (state_ == State::Sending && !lastChunkStart_ && inFlight() < kMaxChunksInFlight) {
        AppLog::logger().debug("SENDER: Sending chunk for {}", filename_.toStdString());
        const bool sent = co_await sendChunk();
        if (!self) {
            co_return;
        }
        if (!sent) {
            break;
        }
    }
    sending_ = false;
}

QCoro::Task<bool> ChunkedFileSender::sendChunk() {
    const qint64 chunkStart = nextStart_;
    AppLog::logger().debug("SENDER: Sending chunk: {}", chunkStart);
    QByteArray message = chunkHeaderBytes(filename_, chunkStart, fileSize_);
    const qint64 capacity = kChunkMessageSize - message.size();
    if (capacity <= 0 && chunkStart < fileSize_) {
        finish(
            {FileSendResult::Outcome::Failed, chunkFailure(QStringLiteral("file name too long"))},
            true);
        co_return false;
    }
    // Never past the size the receiver was told: a file that grows meanwhile is cut there.
    const qint64 wanted = std::max<qint64>(0, std::min(capacity, fileSize_ - chunkStart));
    QPointer<ChunkedFileSender> self(this);
    auto reading = startInBackground(pool_, [file = file_, wanted] { return file->read(wanted); });
    auto readTask = awaitBackground(std::move(reading));
    const auto read = co_await std::move(readTask);
    if (!self || state_ != State::Sending) {
        co_return false;
    }
    if (!read || !read->ok) {
        const QString error = read ? read->error : QStringLiteral("the read did not run");
        AppLog::logger().error("SENDER: {}", error.toStdString());
        finish({FileSendResult::Outcome::Failed, chunkFailure(error)}, true);
        co_return false;
    }
    if (read->bytes.size() != wanted) {
        // A file that shrank would otherwise be announced whole and never finish.
        const QString error = QStringLiteral("%1 became shorter while it was sent").arg(path_);
        AppLog::logger().error("SENDER: {}", error.toStdString());
        finish({FileSendResult::Outcome::Failed, chunkFailure(error)}, true);
        co_return false;
    }
    message.append(read->bytes);
    unacked_.push_back(chunkStart);
    nextStart_ = chunkStart + wanted;
    AppLog::logger().debug("Increased inFlightMessageCount {}", inFlight());
    if (chunkStart + capacity >= fileSize_) {
        AppLog::logger().debug("SENDER: Last chunk sent");
        lastChunkStart_ = chunkStart;
    }
    // A local copy: the link may go with this sender while the send is under way.
    const auto sendBinary = link_.sendBinary;
    auto sending = sendBinary(std::move(message));
    const bool sent = co_await std::move(sending);
    if (!self || state_ != State::Sending) {
        co_return false;
    }
    if (!sent) {
        const QString error = QStringLiteral("the channel did not take the message");
        AppLog::logger().error("SENDER: {}", error.toStdString());
        finish({FileSendResult::Outcome::Failed, chunkFailure(error)}, true);
        co_return false;
    }
    co_return true;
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
    AppLog::logger().debug("SENDER: Decreased inFlightMessageCount {}", inFlight());
    AppLog::logger().debug("SENDER: Received ack for chunk: {} Completed: {}", chunk, complete);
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
    AppLog::logger().debug("SENDER: Sending next chunk...");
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
