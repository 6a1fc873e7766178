// Sends one file on its own data channel: chunk messages of kChunkMessageSize bytes with at most
// kMaxChunksInFlight unacknowledged, moving on as the receiver acknowledges them. The file is read
// off the UI thread a window ahead, several chunks per read, so an acknowledgement is answered
// with the next chunk at once instead of after a trip through the thread pool.
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "app/session/files/transfer/FileChannelLink.h"

namespace app {

class OutgoingFile;

struct FileSendResult {
    enum class Outcome { Done, Missing, Failed };
    Outcome outcome = Outcome::Failed;
    QString reason;  // empty when done
};

class ChunkedFileSender : public QObject {
    Q_OBJECT
public:
    // The pool must outlive the sender. The channel is closed once the file is done or has failed.
    ChunkedFileSender(QString path, FileChannelLink link, QThreadPool& pool,
                      QObject* parent = nullptr);
    ~ChunkedFileSender() override;

    // (acknowledged chunk start, file size) for each acknowledgement, then (size, size) at the end.
    std::function<void(qint64 sent, qint64 total)> onProgress;
    // Called once: done after the last acknowledgement; missing when there is no file at the path
    // (nothing is sent); failed on a read or send failure, a closed channel or a refusal.
    std::function<void(const FileSendResult& result)> onFinished;

    // The channel is open: open the file and send.
    void start();
    // A text message from the receiver on this channel.
    void handleText(const QString& text);
    // The channel closed; a file not yet done fails.
    void channelClosed();

    bool finished() const { return state_ == State::Finished; }
    int inFlight() const { return static_cast<int>(unacked_.size()); }
    // Chunks read from the disk and waiting for room in the window.
    int chunksReadAhead() const { return static_cast<int>(ready_.size()); }
    qint64 fileSize() const { return fileSize_; }

private:
    enum class State { Idle, Opening, Sending, Finished };

    // A chunk message read ahead and not yet sent.
    struct ReadyChunk {
        qint64 start = 0;
        QByteArray message;
        bool last = false;
    };

    QCoro::Task<> open();
    // Sends ready chunks while the window has room, then reads more ahead.
    void sendNextChunks();
    QCoro::Task<> readAhead();
    QCoro::Task<> deliver(QByteArray message);
    void fail(const QString& error);
    void finish(FileSendResult result, bool closeChannel);

    const QString path_;
    FileChannelLink link_;
    QThreadPool& pool_;
    std::shared_ptr<OutgoingFile> file_;
    State state_ = State::Idle;
    QString filename_;
    qint64 fileSize_ = 0;
    qint64 nextReadStart_ = 0;      // where the next chunk to read starts
    bool lastRead_ = false;         // the last chunk is read (ready or sent)
    bool reading_ = false;          // a read is on the pool
    std::deque<ReadyChunk> ready_;  // read ahead, in file order
    std::deque<qint64> unacked_;    // starts of the chunks sent and not yet acknowledged
    std::optional<qint64> lastAck_;
    std::optional<qint64> lastChunkStart_;  // set once the last chunk went out
};

}  // namespace app
