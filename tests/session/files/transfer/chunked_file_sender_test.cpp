/*
 * Drives a ChunkedFileSender against a recording channel, with the test itself playing the
 * receiver. The fixture writes a source file, starts a sender on it and reads back the binary
 * messages it put on the channel; acknowledgements go in as text through handleText(). Reading the
 * file runs on a thread pool, so tests poll for the first chunks and then settle before claiming
 * that nothing more was sent. Together the tests pin down the sending window, reading ahead, how
 * the last chunk is recognised, and the ways a transfer can end.
 */
#include "app/session/files/transfer/ChunkedFileSender.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include "app/core/logging/AppLog.h"
#include "app/session/files/transfer/FileChunkFrame.h"
#include "tests/session/files/transfer/transfer_fakes.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_wait.h"

namespace {

using namespace app;
using tmtest::waitUntil;

class ChunkedFileSenderTest : public testing::Test {
protected:
    // A sender of `bytes` (or of nothing, for a path with no file) with its results recorded.
    ChunkedFileSender& makeSender(const QString& name, const std::optional<QByteArray>& bytes) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        if (bytes) {
            EXPECT_TRUE(tmtest::writeFile(path, *bytes));
        }
        sender = std::make_unique<ChunkedFileSender>(path, channel.link(), pool);
        sender->onProgress = [this](qint64 sent, qint64 total) { progress.append({sent, total}); };
        sender->onFinished = [this](const FileSendResult& r) { results.append(r); };
        return *sender;
    }

    // A message that does not parse fails the test but yields a default chunk, so the caller never
    // dereferences an empty optional.
    FileChunk chunk(int index) const {
        const FileChunkParse parsed = parseChunk(channel.binaries.at(index));
        EXPECT_TRUE(parsed.chunk) << parsed.error.toStdString();
        return parsed.chunk.value_or(FileChunk{});
    }

    // Calls straight into the sender, so whatever it does in direct response has happened when
    // this returns; several tests check results without waiting for that reason.
    void ack(qint64 chunkStart, bool complete) {
        sender->handleText(chunkAckText(chunkStart, complete));
    }

    // Lets queued work run: what has not happened by now is not about to.
    static void settle() { QTest::qWait(50); }

    // Declared before the sender, as are the pool and the channel, so the sender is destroyed
    // before the things it was given.
    QTemporaryDir dir;
    QThreadPool pool;
    tmtest::RecordingLink channel;
    std::unique_ptr<ChunkedFileSender> sender;
    QList<QPair<qint64, qint64>> progress;
    QList<FileSendResult> results;
};

TEST_F(ChunkedFileSenderTest, WithoutAcknowledgementsExactlyTenFullChunksGoOut) {
    const QByteArray bytes = tmtest::randomBytes(20 * kChunkMessageSize, 1);
    makeSender(QStringLiteral("报告.bin"), bytes).start();
    ASSERT_TRUE(waitUntil([&] { return channel.binaries.size() == kMaxChunksInFlight; }));
    // Reaching ten is not enough: an eleventh chunk would need a moment to appear, and the exact
    // counts below are meant to catch it.
    settle();

    EXPECT_EQ(channel.binaries.size(), kMaxChunksInFlight);
    EXPECT_EQ(sender->inFlight(), kMaxChunksInFlight);
    qint64 expectedStart = 0;
    for (int i = 0; i < channel.binaries.size(); ++i) {
        // The size is that of the whole message, header included, so payload lengths may differ
        // from chunk to chunk. That is why the next start is taken from the end of the chunk just
        // read.
        EXPECT_EQ(channel.binaries.at(i).size(), kChunkMessageSize) << i;
        const FileChunk c = chunk(i);
        EXPECT_EQ(c.filename, QStringLiteral("报告.bin"));
        EXPECT_EQ(c.fileSize, bytes.size());
        EXPECT_EQ(c.chunkStart, expectedStart) << i;
        EXPECT_EQ(c.payload, bytes.mid(c.chunkStart, c.payload.size())) << i;
        expectedStart = c.end();
    }
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(ChunkedFileSenderTest, AcknowledgementsMoveTheWindowAndStaleOnesChangeNothing) {
    const QByteArray bytes = tmtest::randomBytes(15 * kChunkMessageSize, 2);
    makeSender(QStringLiteral("a.bin"), bytes).start();
    ASSERT_TRUE(waitUntil([&] { return channel.binaries.size() == kMaxChunksInFlight; }));

    ack(chunk(0).chunkStart, false);
    ASSERT_TRUE(waitUntil([&] { return channel.binaries.size() == kMaxChunksInFlight + 1; }));
    ack(chunk(1).chunkStart, false);
    ASSERT_TRUE(waitUntil([&] { return channel.binaries.size() == kMaxChunksInFlight + 2; }));

    // From here on nothing may change: twelve chunks are out, two are acknowledged and ten are in
    // flight. None of the four acknowledgements names the start of a chunk still in flight, and
    // the last text is no acknowledgement at all and is only logged.
    tmtest::LogCapture logs(AppLog::logger());
    ack(chunk(1).chunkStart, false);      // a duplicate
    ack(chunk(0).chunkStart, false);      // a late one
    ack(chunk(5).chunkStart + 1, false);  // no chunk starts there
    ack(bytes.size() * 2, false);         // far past anything sent
    sender->handleText(QStringLiteral(R"({"type":"hello"})"));
    settle();
    EXPECT_EQ(channel.binaries.size(), kMaxChunksInFlight + 2);
    EXPECT_EQ(sender->inFlight(), kMaxChunksInFlight);
    EXPECT_EQ(logs.count(spdlog::level::debug, R"(Unknown message {"type":"hello"})"), 1u);
    // Only the two acknowledgements that moved the window reported progress.
    EXPECT_EQ(progress.size(), 2);

    // The rest, acknowledged as the receiver would: every chunk once, in order.
    for (int i = 2; i < channel.binaries.size() || !sender->finished(); ++i) {
        ASSERT_TRUE(waitUntil([&] { return channel.binaries.size() > i; })) << i;
        const FileChunk c = chunk(i);
        ack(c.chunkStart, c.end() == bytes.size());
    }
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().outcome, FileSendResult::Outcome::Done);
    EXPECT_EQ(progress.last(), qMakePair(qint64(bytes.size()), qint64(bytes.size())));
    EXPECT_EQ(channel.closes, 1);
    QByteArray joined;
    for (int i = 0; i < channel.binaries.size(); ++i) {
        joined += chunk(i).payload;
    }
    EXPECT_EQ(joined, bytes);
}

TEST_F(ChunkedFileSenderTest, AnAcknowledgementIsAnsweredFromWhatWasReadAhead) {
    // With a single thread, one waiting job is enough to stop all reading from the disk.
    pool.setMaxThreadCount(1);
    const QByteArray bytes = tmtest::randomBytes(30 * kChunkMessageSize, 6);
    makeSender(QStringLiteral("a.bin"), bytes).start();
    ASSERT_TRUE(waitUntil([&] { return channel.binaries.size() == kMaxChunksInFlight; }));
    // Ten more chunks are in memory besides the ten in flight. The thread must not be blocked
    // before this point, or the read-ahead would be incomplete.
    ASSERT_TRUE(waitUntil([&] { return sender->chunksReadAhead() == kMaxChunksInFlight; }));

    // The disk is busy from now on: the next chunks must already be in memory.
    QSemaphore diskFree;
    pool.start([&diskFree] { diskFree.acquire(); });
    for (int i = 0; i < 3; ++i) {
        ack(chunk(i).chunkStart, false);
        // Checked without waiting: the chunk has to go out during the ack() call, since no read
        // can finish while the thread is held.
        EXPECT_EQ(channel.binaries.size(), kMaxChunksInFlight + i + 1) << i;
    }
    EXPECT_EQ(sender->inFlight(), kMaxChunksInFlight);
    // Only some chunks are in memory, so the rest of the file cannot be sent until the disk thread
    // is free again.
    diskFree.release();

    for (int i = 3; i < channel.binaries.size() || !sender->finished(); ++i) {
        ASSERT_TRUE(waitUntil([&] { return channel.binaries.size() > i; })) << i;
        const FileChunk c = chunk(i);
        EXPECT_EQ(c.payload, bytes.mid(c.chunkStart, c.payload.size())) << i;
        ack(c.chunkStart, c.end() == bytes.size());
    }
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().outcome, FileSendResult::Outcome::Done);
}

TEST_F(ChunkedFileSenderTest, TheLastChunkIsMarkedByItsSize) {
    const QString name = QStringLiteral("f.bin");
    // The header carries the file size, whose digits take room from the payload. The inner call
    // gives a rough size, and the outer one measures the capacity for a file of about that size,
    // so a file of `one` bytes fills one chunk and one more byte forces a second.
    const qint64 one = payloadCapacity(name, 0, payloadCapacity(name, 0, 0));
    struct Case {
        qint64 size;
        int chunks;
    };
    // Empty, exactly one payload, one byte more.
    for (const Case c : {Case{0, 1}, Case{one, 1}, Case{one + 1, 2}}) {
        SCOPED_TRACE(c.size);
        channel = {};
        results.clear();
        const QByteArray bytes = tmtest::randomBytes(c.size, 3);
        makeSender(name, bytes).start();
        ASSERT_TRUE(waitUntil([&] { return channel.binaries.size() == c.chunks; }));
        settle();
        ASSERT_EQ(channel.binaries.size(), c.chunks);
        const FileChunk last = chunk(c.chunks - 1);
        // The end of the chunk equals the file size, and that is how a receiver knows it is the
        // last. For the empty file both are 0.
        EXPECT_EQ(last.end(), c.size);
        // Not complete until the last chunk is acknowledged, then done.
        if (c.chunks > 1) {
            ack(chunk(0).chunkStart, false);
            settle();
            EXPECT_TRUE(results.isEmpty());
            EXPECT_EQ(channel.binaries.size(), c.chunks);
        }
        ack(last.chunkStart, true);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first().outcome, FileSendResult::Outcome::Done);
    }
}

TEST_F(ChunkedFileSenderTest, AMissingFileSendsNothing) {
    makeSender(QStringLiteral("gone.txt"), std::nullopt).start();
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    // A missing file has an outcome of its own, so callers can tell it from a transfer that
    // failed.
    EXPECT_EQ(results.first().outcome, FileSendResult::Outcome::Missing);
    EXPECT_TRUE(channel.binaries.isEmpty());
}

TEST_F(ChunkedFileSenderTest, AFailedSendEndsTheFileAndClosesTheChannel) {
    channel.acceptSends = false;
    makeSender(QStringLiteral("a.bin"), tmtest::randomBytes(100000, 4)).start();
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    settle();
    EXPECT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().outcome, FileSendResult::Outcome::Failed);
    EXPECT_TRUE(results.first().reason.startsWith(QStringLiteral("Could not send chunk '")));
    // The link records the message even though it refuses it. The file would need several chunks,
    // so a count of one shows that sending stopped at the first refusal.
    EXPECT_EQ(channel.binaries.size(), 1);
    EXPECT_EQ(channel.closes, 1);
}

TEST_F(ChunkedFileSenderTest, AChannelClosedBeforeTheEndFailsTheFile) {
    makeSender(QStringLiteral("a.bin"), tmtest::randomBytes(20 * kChunkMessageSize, 5)).start();
    ASSERT_TRUE(waitUntil([&] { return channel.binaries.size() == kMaxChunksInFlight; }));
    sender->channelClosed();
    // An acknowledgement that arrives after the close must neither send an eleventh chunk nor add
    // a second result.
    ack(chunk(0).chunkStart, false);
    settle();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().outcome, FileSendResult::Outcome::Failed);
    EXPECT_EQ(channel.binaries.size(), kMaxChunksInFlight);
}

TEST_F(ChunkedFileSenderTest, TheLastChunkAcknowledgedAsIncompleteIsAFailure) {
    makeSender(QStringLiteral("a.bin"), QByteArray("short")).start();
    ASSERT_TRUE(waitUntil([&] { return channel.binaries.size() == 1; }));
    // Five bytes fit in one chunk, so the chunk at 0 is also the last. Denying that the file is
    // complete at that point contradicts what was sent, and the sender reports failure at once.
    ack(0, false);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().outcome, FileSendResult::Outcome::Failed);
}

}  // namespace
