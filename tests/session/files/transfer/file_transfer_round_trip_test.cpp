// A sender and a receiver joined in process by a channel that delivers each message through the
// event loop, as a real data channel does.
#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "app/session/files/transfer/ChunkedFileReceiver.h"
#include "app/session/files/transfer/ChunkedFileSender.h"
#include "tests/session/files/transfer/transfer_fakes.h"
#include "tests/support/qt_wait.h"

namespace {

using namespace app;
using tmtest::waitUntil;

// Joins both ends through three rules: a send succeeds at once unless the channel is closed,
// delivery happens in a later turn of the event loop, and anything still queued when the channel
// closes is dropped. Each end's result lands in an optional that stays empty until that end
// finishes.
class LoopbackChannel {
public:
    // sender is built before receiver and closed_, yet its link refers to both through this. The
    // link must therefore not be used until construction is over, which is why tests call start()
    // afterwards.
    LoopbackChannel(const QString& path, qint64 labelFileSize, const QString& target,
                    QThreadPool& pool)
        : sender(path, senderEnd(), pool), receiver(receiverEnd(), labelFileSize, target, pool) {
        sender.onFinished = [this](const FileSendResult& r) { sent = r; };
        receiver.onFinished = [this](const FileReceiveResult& r) { received = r; };
    }

    ChunkedFileSender sender;
    ChunkedFileReceiver receiver;
    std::optional<FileSendResult> sent;
    std::optional<FileReceiveResult> received;
    int maxInFlight = 0;

private:
    // Both ends see the channel close, later, as a data channel reports it.
    void close() {
        // Either end may close, and possibly both do; only the first call counts, so each end
        // hears of it once.
        if (closed_) {
            return;
        }
        // Set before the notice is queued, so sends and pending deliveries stop immediately.
        closed_ = true;
        // Waiting for the event loop keeps channelClosed() from running inside the very call that
        // asked for the close.
        QTimer::singleShot(0, &sender, [this] {
            sender.channelClosed();
            receiver.channelClosed();
        });
    }

    // The members are the binary send, the text send and the close. The sender only has binary to
    // send, so its text send always reports failure.
    FileChannelLink senderEnd() {
        return {[this](QByteArray bytes) -> QCoro::Task<bool> {
                    if (closed_) {
                        co_return false;
                    }
                    // Sampled at each send, so the test can later compare the peak with the limit.
                    maxInFlight = std::max(maxInFlight, sender.inFlight());
                    // bytes is captured by value because the parameter is gone by the time the
                    // timer fires. Naming receiver as context cancels the call if it is destroyed
                    // first.
                    QTimer::singleShot(0, &receiver, [this, bytes] {
                        // Checked again here because the channel may have closed between sending
                        // and delivery.
                        if (!closed_) {
                            receiver.handleMessage(bytes);
                        }
                    });
                    co_return true;
                },
                [](QString) -> QCoro::Task<bool> { co_return false; }, [this] { close(); }};
    }

    // The mirror image: acknowledgements travel as text, and binary sends are refused.
    FileChannelLink receiverEnd() {
        return {[](QByteArray) -> QCoro::Task<bool> { co_return false; },
                [this](QString text) -> QCoro::Task<bool> {
                    if (closed_) {
                        co_return false;
                    }
                    QTimer::singleShot(0, &sender, [this, text] {
                        if (!closed_) {
                            sender.handleText(text);
                        }
                    });
                    co_return true;
                },
                [this] { close(); }};
    }

    bool closed_ = false;
};

// Gives each test its own folder and points TMPDIR into it, so that leftover temporary files can
// be looked for without interference from other programs.
class FileTransferRoundTrip : public testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(target());
        savedTmp_ = qgetenv("TMPDIR");
        QDir().mkpath(sandbox.path() + QStringLiteral("/tmp"));
        qputenv("TMPDIR", (sandbox.path() + QStringLiteral("/tmp")).toUtf8());
    }
    void TearDown() override {
        // Has to come first: pool work still running would otherwise meet a changed TMPDIR or a
        // sandbox that is being deleted.
        pool.waitForDone();
        qputenv("TMPDIR", savedTmp_);
    }
    QString target() const { return sandbox.path() + QStringLiteral("/target"); }
    QString source(const QString& name) const {
        return sandbox.path() + QStringLiteral("/") + name;
    }

    QTemporaryDir sandbox;
    QByteArray savedTmp_;
    QThreadPool pool;
};

TEST_F(FileTransferRoundTrip, AMultiMegabyteFileArrivesWhole) {
    // 3145851 bytes, with 123 added so that the size is no round number. The fixed seed makes a
    // failure repeatable.
    const QByteArray bytes = tmtest::randomBytes(3 * 1024 * 1024 + 123, 21);
    ASSERT_TRUE(tmtest::writeFile(source(QStringLiteral("数据.bin")), bytes));
    LoopbackChannel channel(source(QStringLiteral("数据.bin")), bytes.size(), target(), pool);
    channel.sender.start();
    // The long limit allows for each chunk and acknowledgement taking its own trip through the
    // event loop.
    ASSERT_TRUE(waitUntil([&] { return channel.sent && channel.received; }, 60000));

    EXPECT_EQ(channel.sent->outcome, FileSendResult::Outcome::Done);
    ASSERT_TRUE(channel.received->ok) << channel.received->error.toStdString();
    EXPECT_EQ(channel.received->finalPath, target() + QStringLiteral("/数据.bin"));
    // Comparing hashes keeps a failure message short instead of printing megabytes.
    EXPECT_EQ(tmtest::sha256(tmtest::readFile(channel.received->finalPath)), tmtest::sha256(bytes));
    EXPECT_LE(channel.maxInFlight, kMaxChunksInFlight);
    // The temporary file must have been moved, not copied, and its folder removed too.
    EXPECT_TRUE(QDir(sandbox.path() + QStringLiteral("/tmp"))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// The label says 199999 bytes while the file has 200000. The receiver's refusal has to reach the
// sender as a failure, or it would wait for acknowledgements that never come.
TEST_F(FileTransferRoundTrip, AReceiverThatRefusesTheFileFailsTheSenderToo) {
    const QByteArray bytes = tmtest::randomBytes(200000, 22);
    ASSERT_TRUE(tmtest::writeFile(source(QStringLiteral("a.bin")), bytes));
    // The label announced another size than the file has.
    LoopbackChannel channel(source(QStringLiteral("a.bin")), bytes.size() - 1, target(), pool);
    channel.sender.start();
    ASSERT_TRUE(waitUntil([&] { return channel.sent && channel.received; }));

    EXPECT_EQ(channel.sent->outcome, FileSendResult::Outcome::Failed);
    EXPECT_FALSE(channel.received->ok);
    // Nothing partial may show up where the user looks for finished files.
    EXPECT_TRUE(QDir(target()).isEmpty());
}

}  // namespace
