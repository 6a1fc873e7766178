/*
 * Feeds hand-made chunk messages to a ChunkedFileReceiver and checks what comes back through a
 * recording channel, its callbacks and the disk. chunksOf plays the sender and acksOf works out
 * the acknowledgements due for its messages. The fixture gives the receiver a thread pool, a
 * target folder and a private temporary folder, and collects progress and results in lists that
 * the tests poll, since disk work runs on the pool. BlockedPool holds that work back and
 * FileSizeLimit makes it fail, which lets the tests separate acknowledging a chunk from writing
 * it. Tests that run several cases in one fixture must clear the channel and the results before
 * each new receiver.
 */
#include "app/session/files/transfer/ChunkedFileReceiver.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <limits>

#include "app/session/files/transfer/FileChunkFrame.h"
#include "tests/session/files/transfer/transfer_fakes.h"
#include "tests/support/qt_wait.h"

namespace {

using namespace app;
using tmtest::entriesUnder;
using tmtest::waitUntil;

// The chunk messages a sender makes of `bytes`.
QList<QByteArray> chunksOf(const QString& name, const QByteArray& bytes) {
    QList<QByteArray> messages;
    qint64 start = 0;
    // The body runs once even when `bytes` is empty, because an empty file is still sent as one
    // chunk with no payload.
    do {
        // The room for payload is asked for again at each start, since the start and file size are
        // inputs to it. It stays below kChunkMessageSize, so 3 * kChunkMessageSize bytes need four
        // messages, not three.
        const qint64 size =
            std::min(payloadCapacity(name, start, bytes.size()), bytes.size() - start);
        messages.append(encodeChunk(name, start, bytes.size(), bytes.mid(start, size)));
        start += size;
    } while (start < bytes.size());
    return messages;
}

// Holds the pool's only thread until released, so that no write can return meanwhile.
class BlockedPool {
public:
    // Must be built before the receiver queues any work: the gate job has to take the single
    // thread first, so that later writes line up behind it.
    explicit BlockedPool(QThreadPool& pool) {
        pool.setMaxThreadCount(1);
        pool.start([this] { gate_.acquire(); });
    }
    ~BlockedPool() { release(); }
    void release() {
        // The flag makes release() safe to repeat: a test releases by hand and the destructor then
        // does nothing, while a test that stops early still frees the thread.
        if (!released_) {
            released_ = true;
            gate_.release();
        }
    }

private:
    QSemaphore gate_;
    bool released_ = false;
};

// Files of this process cannot grow past the limit while it lives: a write beyond it fails
// (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, as SIGXFSZ would otherwise end the process.
    // Only the soft limit is lowered; the hard one stays as it was, so the destructor can raise
    // the soft one again.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // Undone in reverse: the old limit returns first, so the default signal action is never in
    // force together with the lowered limit.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = nullptr;
    bool ok_ = false;
};

// The acknowledgements expected for `messages`, in their order. Each message must parse, since the
// chunk is dereferenced unchecked. The flag is true just for a chunk whose end reaches the file
// size.
QStringList acksOf(const QList<QByteArray>& messages) {
    QStringList acks;
    for (const QByteArray& message : messages) {
        const FileChunk c = *parseChunk(message).chunk;
        acks << chunkAckText(c.chunkStart, c.end() == c.fileSize);
    }
    return acks;
}

// Temporary files go into a folder of the test's own, so what is left behind can be seen.
class ChunkedFileReceiverTest : public testing::Test {
protected:
    // Qt takes its temporary path from TMPDIR on Unix, so the variable has to be set, and the
    // folder has to exist, before a receiver is made.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(tempRoot()));
        ASSERT_TRUE(QDir().mkpath(target()));
        savedTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", tempRoot().toUtf8());
    }
    // The receiver goes first so that it queues no more work, then the pool runs dry, and TMPDIR
    // changes back only after that, when no job can still be using the temporary folder.
    void TearDown() override {
        receiver.reset();
        pool.waitForDone();
        qputenv("TMPDIR", savedTmp_);
    }

    QString tempRoot() const { return sandbox.path() + QStringLiteral("/tmp"); }
    QString target() const { return sandbox.path() + QStringLiteral("/target"); }

    // Replaces any earlier receiver. An empty `folder` stands for target(); passing another path
    // is how a test makes the final move fail. The callbacks append to the fixture's lists and
    // never clear them.
    ChunkedFileReceiver& makeReceiver(qint64 fileSize, QString folder = {}) {
        receiver = std::make_unique<ChunkedFileReceiver>(
            channel.link(), fileSize, folder.isEmpty() ? target() : folder, pool);
        receiver->onProgress = [this](qint64 received, qint64 total) {
            progress.append({received, total});
        };
        receiver->onFinished = [this](const FileReceiveResult& r) { results.append(r); };
        return *receiver;
    }

    bool waitForResult() {
        return waitUntil([&] { return !results.isEmpty(); });
    }

    // What the temporary folder holds once queued disk work has run.
    QStringList leftInTemp() {
        pool.waitForDone();
        return entriesUnder(tempRoot());
    }

    // Members are destroyed from the bottom up, so the order matters: the receiver goes before the
    // channel and pool it was given, and the sandbox folder is removed last.
    QTemporaryDir sandbox;
    QByteArray savedTmp_;
    QThreadPool pool;
    tmtest::RecordingLink channel;
    std::unique_ptr<ChunkedFileReceiver> receiver;
    QList<QPair<qint64, qint64>> progress;
    QList<FileReceiveResult> results;
};

TEST_F(ChunkedFileReceiverTest, ChunksOutOfOrderAreWrittenInOrderAndAcknowledgedInOrder) {
    const QByteArray bytes = tmtest::randomBytes(75000, 11);
    const QList<QByteArray> messages = chunksOf(QStringLiteral("报告.bin"), bytes);
    ASSERT_EQ(messages.size(), 5);
    makeReceiver(bytes.size());
    // Chunk 2 has to wait for 0 and 1, and 4 for 3. When 1 arrives it closes the gap before 2, and
    // 3 then closes the gap before 4.
    for (const int i : {2, 0, 4, 1, 3}) {
        receiver->handleMessage(messages.at(i));
    }
    ASSERT_TRUE(waitForResult());

    ASSERT_TRUE(results.first().ok) << results.first().error.toStdString();
    EXPECT_EQ(results.first().finalPath, target() + QStringLiteral("/报告.bin"));
    EXPECT_EQ(tmtest::readFile(results.first().finalPath), bytes);
    QStringList expectedAcks;
    for (int i = 0; i < messages.size(); ++i) {
        const FileChunk c = *parseChunk(messages.at(i)).chunk;
        expectedAcks << chunkAckText(c.chunkStart, i == messages.size() - 1);
    }
    EXPECT_EQ(channel.texts, expectedAcks);
    EXPECT_EQ(progress.size(), 5);
    // A completed receive leaves the channel open. Closing it is the sender's part once the last
    // acknowledgement has reached it.
    EXPECT_EQ(channel.closes, 0);
    EXPECT_TRUE(leftInTemp().isEmpty());
}

TEST_F(ChunkedFileReceiverTest, AChunkAlreadyWrittenIsNotWrittenAgain) {
    const QByteArray bytes = tmtest::randomBytes(3 * kChunkMessageSize, 12);
    const QList<QByteArray> messages = chunksOf(QStringLiteral("a.bin"), bytes);
    makeReceiver(bytes.size());
    receiver->handleMessage(messages.at(0));
    // Waiting here makes sure the repeat of chunk 0 comes after its acknowledgement. The repeat of
    // chunk 1 below follows at once, so both timings are covered.
    ASSERT_TRUE(waitUntil([&] { return channel.texts.size() == 1; }));
    receiver->handleMessage(messages.at(0));
    receiver->handleMessage(messages.at(1));
    receiver->handleMessage(messages.at(1));
    receiver->handleMessage(messages.at(2));
    receiver->handleMessage(messages.at(3));
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(results.first().ok);
    EXPECT_EQ(tmtest::readFile(results.first().finalPath), bytes);
    // Six messages went in but only four distinct chunks, so a repeat gets no second
    // acknowledgement.
    EXPECT_EQ(channel.texts.size(), messages.size());
}

TEST_F(ChunkedFileReceiverTest, AtMostTheSendersWindowIsHeldAheadOfAMissingChunk) {
    const QByteArray bytes = tmtest::randomBytes(13 * kChunkMessageSize, 13);
    const QList<QByteArray> messages = chunksOf(QStringLiteral("a.bin"), bytes);
    makeReceiver(bytes.size());
    receiver->handleMessage(messages.at(0));
    ASSERT_TRUE(waitUntil([&] { return channel.texts.size() == 1; }));
    // Chunk 1 never comes; 2 to 11 are what a sender may have in flight.
    for (int i = 2; i < 2 + kMaxChunksInFlight; ++i) {
        receiver->handleMessage(messages.at(i));
    }
    // Gives a wrong early failure time to show before the checks that nothing has happened yet.
    QTest::qWait(50);
    EXPECT_EQ(receiver->heldChunks(), kMaxChunksInFlight);
    EXPECT_TRUE(results.isEmpty());

    // Message 12 is the eleventh chunk held behind the gap, one more than the window allows, and
    // that alone fails the transfer. The held chunks were never acknowledged, so the count stays
    // at the one for chunk 0.
    receiver->handleMessage(messages.at(2 + kMaxChunksInFlight));
    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(results.first().ok);
    EXPECT_EQ(channel.closes, 1);
    EXPECT_EQ(channel.texts.size(), 1);
    EXPECT_TRUE(leftInTemp().isEmpty());
    EXPECT_TRUE(entriesUnder(target()).isEmpty());
}

TEST_F(ChunkedFileReceiverTest, ChunksThatDoNotFitTheTransferCloseTheChannelAndLeaveNothing) {
    const QByteArray bytes = tmtest::randomBytes(2 * kChunkMessageSize, 14);
    const QList<QByteArray> good = chunksOf(QStringLiteral("a.bin"), bytes);
    const qint64 size = bytes.size();
    struct Case {
        const char* what;
        QList<QByteArray> messages;
    };
    // With size 32000, the first case starts at 31998 and its three bytes end at 32001. In the
    // second, start plus length does not fit in a qint64, so a bounds check that simply added them
    // would overflow. The third starts exactly at the end, where even one byte is too many.
    const Case cases[] = {
        {"past the end", {encodeChunk(QStringLiteral("a.bin"), size - 2, size, "xyz")}},
        {"past any file offset",
         {encodeChunk(QStringLiteral("a.bin"), std::numeric_limits<qint64>::max() - 1, size,
                      "xyz")}},
        {"past the end after a good chunk",
         {good.at(0), encodeChunk(QStringLiteral("a.bin"), size, size, "x")}},
        {"another size", {encodeChunk(QStringLiteral("a.bin"), 0, size + 1, "x")}},
        {"parent folder", {encodeChunk(QStringLiteral("../x"), 0, size, "x")}},
        {"sub-folder", {encodeChunk(QStringLiteral("a/b"), 0, size, "x")}},
        {"dot-dot", {encodeChunk(QStringLiteral(".."), 0, size, "x")}},
        {"absolute", {encodeChunk(QStringLiteral("/etc/x"), 0, size, "x")}},
        {"name changes", {good.at(0), encodeChunk(QStringLiteral("b.bin"), 1, size, "x")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        channel = {};
        // A result left from the previous case would make waitForResult() return at once and the
        // checks below would read the wrong outcome.
        results.clear();
        makeReceiver(size);
        for (int i = 0; i < c.messages.size(); ++i) {
            receiver->handleMessage(c.messages.at(i));
            // Each good chunk is acknowledged before the next message goes in, so the failure can
            // come only from the last one and the acknowledgement count below is exact.
            if (i + 1 < c.messages.size()) {
                ASSERT_TRUE(waitUntil([&] { return channel.texts.size() == i + 1; }));
            }
        }
        ASSERT_TRUE(waitForResult());
        EXPECT_FALSE(results.first().ok);
        EXPECT_TRUE(results.first().tempPath.isEmpty());
        EXPECT_EQ(channel.closes, 1);
        EXPECT_EQ(channel.texts.size(), c.messages.size() - 1);
        EXPECT_TRUE(leftInTemp().isEmpty());
        // The sandbox folder itself is listed because "../x" resolved against the target folder
        // would land there, outside both folders checked elsewhere.
        EXPECT_EQ(entriesUnder(sandbox.path()),
                  (QStringList{QStringLiteral("target"), QStringLiteral("tmp")}));
    }
}

TEST_F(ChunkedFileReceiverTest, UnreadableMessagesAreNeitherAcknowledgedNorFatal) {
    const QByteArray bytes("hello");
    makeReceiver(bytes.size());
    receiver->handleMessage("garbage without a header");
    // The header is valid JSON, but chunkStart is a string instead of a number, which is enough to
    // make the message unreadable.
    receiver->handleMessage(R"({"filename":"a.txt","chunkStart":"0","fileSize":5})"
                            "\nhello");
    QTest::qWait(20);
    EXPECT_TRUE(channel.texts.isEmpty());
    EXPECT_TRUE(results.isEmpty());
    // The same receiver must still take a proper chunk at start 0, which shows the two bad
    // messages left its state unchanged.
    receiver->handleMessage(chunksOf(QStringLiteral("a.txt"), bytes).first());
    ASSERT_TRUE(waitForResult());
    EXPECT_TRUE(results.first().ok);
}

TEST_F(ChunkedFileReceiverTest, SmallFilesCompleteOnTheirLastChunk) {
    struct Case {
        qint64 size;
        int chunks;
    };
    // Empty: one chunk with no payload. 16000 bytes: the header takes room, so two.
    for (const Case c : {Case{0, 1}, Case{kChunkMessageSize, 2}}) {
        SCOPED_TRACE(c.size);
        channel = {};
        results.clear();
        const QByteArray bytes = tmtest::randomBytes(c.size, 15);
        // The size is part of the name, giving s0.bin and s16000.bin, so the second case does not
        // meet the first one's file in the target folder.
        const QString name = QStringLiteral("s%1.bin").arg(c.size);
        const QList<QByteArray> messages = chunksOf(name, bytes);
        ASSERT_EQ(messages.size(), c.chunks);
        makeReceiver(c.size);
        for (const QByteArray& message : messages) {
            receiver->handleMessage(message);
        }
        ASSERT_TRUE(waitForResult());
        ASSERT_TRUE(results.first().ok) << results.first().error.toStdString();
        // An empty file has no bytes to compare, so its presence is checked on its own.
        EXPECT_TRUE(QFileInfo(results.first().finalPath).isFile());
        EXPECT_EQ(tmtest::readFile(results.first().finalPath), bytes);
        ASSERT_EQ(channel.texts.size(), c.chunks);
        EXPECT_TRUE(channel.texts.last().endsWith(QStringLiteral(R"("acknowledgeFile":true})")));
        if (c.chunks > 1) {
            EXPECT_TRUE(
                channel.texts.first().endsWith(QStringLiteral(R"("acknowledgeFile":false})")));
        }
    }
}

TEST_F(ChunkedFileReceiverTest, AChannelClosedHalfWayRemovesWhatWasWritten) {
    const QByteArray bytes = tmtest::randomBytes(3 * kChunkMessageSize, 16);
    makeReceiver(bytes.size());
    receiver->handleMessage(chunksOf(QStringLiteral("a.bin"), bytes).first());
    ASSERT_TRUE(waitUntil([&] { return channel.texts.size() == 1; }));
    ASSERT_FALSE(leftInTemp().isEmpty());

    receiver->channelClosed();
    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(results.first().ok);
    EXPECT_TRUE(leftInTemp().isEmpty());
    EXPECT_TRUE(entriesUnder(target()).isEmpty());
}

TEST_F(ChunkedFileReceiverTest, AFailedMoveKeepsTheCompleteFileAndSaysWhere) {
    const QByteArray bytes = tmtest::randomBytes(40000, 17);
    // This folder does not exist, so all chunks are written and only the last step, moving the
    // file into place, fails.
    makeReceiver(bytes.size(), target() + QStringLiteral("/no/such/folder"));
    for (const QByteArray& message : chunksOf(QStringLiteral("a.bin"), bytes)) {
        receiver->handleMessage(message);
    }
    ASSERT_TRUE(waitForResult());
    const FileReceiveResult result = results.first();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(result.tempPath.startsWith(tempRoot()));
    EXPECT_EQ(tmtest::readFile(result.tempPath), bytes);
    // A close after the last acknowledgement takes nothing away.
    receiver->channelClosed();
    receiver.reset();
    pool.waitForDone();
    EXPECT_EQ(tmtest::readFile(result.tempPath), bytes);
}

TEST(EarlyAcknowledgement, OnlyChunksWithinTheBoundAndInOrderAreAcknowledgedBeforeTheWrite) {
    struct Case {
        const char* what;
        qint64 unwrittenBytes;
        bool lastChunk;
        bool earlierAckWaits;
        bool early;
    };
    // The bound is inclusive: exactly kEarlyAcknowledgedBytes still passes, one byte more does
    // not. The last two rows have just 100 bytes waiting and are refused for other reasons: the
    // last chunk confirms the whole file, and a chunk may not overtake an earlier acknowledgement.
    const Case cases[] = {
        {"first chunk", 15900, false, false, true},
        {"at the bound", kEarlyAcknowledgedBytes, false, false, true},
        {"one byte past the bound", kEarlyAcknowledgedBytes + 1, false, false, false},
        {"the last chunk", 100, true, false, false},
        {"behind a chunk that waits for its write", 100, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(acknowledgeBeforeWrite(c.unwrittenBytes, c.lastChunk, c.earlierAckWaits),
                  c.early);
    }
}

TEST_F(ChunkedFileReceiverTest, ChunksAreAcknowledgedBeforeTheirWriteOnlyWithinTheBound) {
    struct Case {
        const char* what;
        qint64 size;
    };
    // A small file: all but the last chunk at once. A file larger than the bound: the
    // acknowledgements stop where the bytes waiting for the disk would pass it.
    for (const Case c : {Case{"small", 3 * 15000}, Case{"larger than the bound", 80 * 15950}}) {
        SCOPED_TRACE(c.what);
        channel = {};
        results.clear();
        const QByteArray bytes = tmtest::randomBytes(c.size, 19);
        const QList<QByteArray> messages = chunksOf(QStringLiteral("a.bin"), bytes);
        int early = 0;
        qint64 waiting = 0;
        // With the pool blocked nothing is written, so the bytes waiting are the sum of all
        // payloads so far, including the chunk being judged. The loop stops short of the last
        // chunk, which is never acknowledged early.
        for (int i = 0; i + 1 < messages.size(); ++i) {
            waiting += parseChunk(messages.at(i)).chunk->payload.size();
            if (waiting > kEarlyAcknowledgedBytes) {
                break;
            }
            ++early;
        }
        BlockedPool blocked(pool);
        makeReceiver(bytes.size());
        for (const QByteArray& message : messages) {
            receiver->handleMessage(message);
        }
        QTest::qWait(20);
        EXPECT_EQ(channel.texts, acksOf(messages).mid(0, early));
        EXPECT_TRUE(results.isEmpty());

        blocked.release();
        ASSERT_TRUE(waitForResult());
        ASSERT_TRUE(results.first().ok) << results.first().error.toStdString();
        EXPECT_EQ(tmtest::readFile(results.first().finalPath), bytes);
        // The full list must match, so the chunks acknowledged early are not acknowledged again
        // once their writes return.
        EXPECT_EQ(channel.texts, acksOf(messages));
        EXPECT_TRUE(leftInTemp().isEmpty());
        // Both cases write a.bin, so the target folder is emptied between them, after the receiver
        // is gone and its work has run. removeRecursively() deletes the folder too, hence the
        // mkpath().
        receiver.reset();
        pool.waitForDone();
        QDir(target()).removeRecursively();
        QDir().mkpath(target());
    }
}

TEST_F(ChunkedFileReceiverTest, AWriteThatFailsAfterItsChunksWereAcknowledgedStillFailsTheFile) {
    const QByteArray bytes = tmtest::randomBytes(20 * 15950, 20);
    const QList<QByteArray> messages = chunksOf(QStringLiteral("a.bin"), bytes);
    BlockedPool blocked(pool);
    makeReceiver(bytes.size());
    for (int i = 0; i < kMaxChunksInFlight; ++i) {
        receiver->handleMessage(messages.at(i));
    }
    // Shows that all ten chunks were acknowledged while none could have been written, which is the
    // situation the failure below has to cope with.
    ASSERT_EQ(channel.texts, acksOf(messages).mid(0, kMaxChunksInFlight));
    {
        // The disk takes three chunks' worth, then refuses.
        FileSizeLimit limit(3 * kChunkMessageSize);
        ASSERT_TRUE(limit.ok());
        blocked.release();
        ASSERT_TRUE(waitForResult());
        pool.waitForDone();
    }
    EXPECT_FALSE(results.first().ok);
    EXPECT_FALSE(results.first().error.isEmpty());
    // The sender already holds acknowledgements for these chunks, so the closed channel is what
    // tells it that the file failed.
    EXPECT_EQ(channel.closes, 1);
    // Nothing more is taken or acknowledged on the channel.
    for (int i = kMaxChunksInFlight; i < messages.size(); ++i) {
        receiver->handleMessage(messages.at(i));
    }
    QTest::qWait(20);
    EXPECT_EQ(channel.texts.size(), kMaxChunksInFlight);
    EXPECT_EQ(results.size(), 1);
    EXPECT_TRUE(leftInTemp().isEmpty());
    EXPECT_TRUE(entriesUnder(target()).isEmpty());
}

}  // namespace
