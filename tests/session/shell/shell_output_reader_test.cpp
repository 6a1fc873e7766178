// The reader of a terminal's output on its own thread, over a pipe that stands in for the
// terminal: everything arrives whole and in order, reading pauses while the buffer is full and
// goes on once it is taken, the end comes after the last bytes, and stopping lets go of the
// descriptor at once whatever the reader was doing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/session/shell/ShellOutputReader.h"

namespace {

using app::ShellOutputReader;
using namespace std::chrono_literals;

// Waits (without an event loop: the reader calls back on its own thread) until done holds.
template <typename Done>
bool waitFor(Done done, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ShellOutputReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
    void TearDown() override {
        reader.stop();
        closeWriteEnd();
        if (fds_[0] >= 0) {
            close(fds_[0]);
        }
    }
    void start(qsizetype capacity, qsizetype readBytes) {
        QString error;
        ASSERT_TRUE(reader.start(
            fds_[0], capacity, readBytes, [this] { ++readyCalls; }, &error))
            << error.toStdString();
    }
    // Writes as much of bytes as the pipe takes now; returns how much that was.
    qsizetype writeSome(const QByteArray& bytes) {
        const ssize_t n = ::write(fds_[1], bytes.constData(), size_t(bytes.size()));
        return n > 0 ? qsizetype(n) : 0;
    }
    void closeWriteEnd() {
        if (fds_[1] >= 0) {
            close(fds_[1]);
            fds_[1] = -1;
        }
    }
    int readEnd() const { return fds_[0]; }

    ShellOutputReader reader;
    std::atomic<int> readyCalls{0};

private:
    int fds_[2] = {-1, -1};
};

QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char('a' + (i * 7 + i / 26) % 26);
    }
    return bytes;
}

TEST_F(ShellOutputReaderTest, EverythingArrivesInOrderAndTheEndComesLast) {
    start(4096, 512);
    const QByteArray sent = pattern(300000);
    QByteArray received;
    bool ended = false;
    qsizetype written = 0;
    ASSERT_TRUE(waitFor([&] {
        if (written < sent.size()) {
            written += writeSome(sent.mid(written, 10000));
            if (written == sent.size()) {
                closeWriteEnd();
            }
        }
        const ShellOutputReader::Batch batch = reader.take();
        received += batch.bytes;
        ended = batch.ended;
        return ended;
    }));
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
    // Nothing follows the end.
    const ShellOutputReader::Batch after = reader.take();
    EXPECT_TRUE(after.bytes.isEmpty());
    EXPECT_TRUE(after.ended);
}

TEST_F(ShellOutputReaderTest, ReadingPausesWhileTheBufferIsFullAndGoesOnOnceTaken) {
    constexpr qsizetype kCapacity = 1000;
    constexpr qsizetype kReadBytes = 100;
    start(kCapacity, kReadBytes);
    const QByteArray sent = pattern(200000);
    // The pipe fills up behind the full buffer: the reader took no more than its room.
    qsizetype written = 0;
    ASSERT_TRUE(waitFor([&] {
        const qsizetype now = writeSome(sent.mid(written));
        written += now;
        return readyCalls.load() > 0 && now == 0;
    }));
    std::this_thread::sleep_for(50ms);
    QByteArray received = reader.take().bytes;
    EXPECT_GE(received.size(), kCapacity);
    EXPECT_LT(received.size(), kCapacity + kReadBytes);
    // Taken, the reader goes on with the rest.
    ASSERT_TRUE(waitFor([&] {
        written += writeSome(sent.mid(written));
        if (written == sent.size()) {
            closeWriteEnd();
        }
        const ShellOutputReader::Batch batch = reader.take();
        EXPECT_LT(batch.bytes.size(), kCapacity + kReadBytes);
        received += batch.bytes;
        return batch.ended;
    }));
    EXPECT_TRUE(received == sent);
}

TEST_F(ShellOutputReaderTest, ReadyIsCalledOnceUntilTheBytesAreTaken) {
    start(1 << 20, 64);
    for (int piece = 0; piece < 5; ++piece) {
        writeSome(pattern(200));
        ASSERT_TRUE(waitFor([&] { return readyCalls.load() == 1; }));
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(readyCalls.load(), 1);
    EXPECT_EQ(reader.take().bytes.size(), 1000);
    writeSome(pattern(10));
    ASSERT_TRUE(waitFor([&] { return readyCalls.load() == 2; }));
    EXPECT_EQ(reader.take().bytes, pattern(10));
}

TEST_F(ShellOutputReaderTest, StoppingLetsGoOfTheDescriptorWhetherWaitingOrPaused) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused on a full buffer" : "waiting for output");
        start(paused ? 10 : 1 << 20, 10);
        if (paused) {
            writeSome(pattern(100));
            ASSERT_TRUE(waitFor([&] { return readyCalls.load() > 0; }));
        }
        const auto before = std::chrono::steady_clock::now();
        reader.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
        // What comes now stays in the pipe: no thread reads it any more.
        const int readyBefore = readyCalls.load();
        ASSERT_EQ(writeSome("after"), 5);
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(readyCalls.load(), readyBefore);
        char left[256];
        const ssize_t n = ::read(readEnd(), left, sizeof left);
        ASSERT_GT(n, 0);
        EXPECT_TRUE(QByteArray(left, n).endsWith("after"));
        reader.stop();  // again: nothing runs
        readyCalls = 0;
    }
}

}  // namespace
