// CPU and peak memory of a process from /proc: the parsing, the arithmetic, and a sampler run
// against a made-up /proc folder with a hand-driven clock.
#include "bench/video/process_stats.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

namespace {

using bench::parseCpuTicks;
using bench::parseSchedstatRunNs;
using bench::parseStatusKb;

// A real line's shape, with a program name holding spaces and parentheses; utime 1500,
// stime 250, cutime 30, cstime 20.
const char* kStat =
    "4242 (tel (mora) x) S 1 4242 4242 0 -1 4194560 12045 0 3 0 1500 250 30 20 20 0 17 0 "
    "1234567 1500000000 40000 18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 0 17 3 0 0 0 0 0";

// VmPeak and VmHWM are both peaks, of address space and of resident memory, and differ here so
// that mixing them up shows.
const char* kStatus =
    "Name:\ttelmora_remote\nVmPeak:\t 2345678 kB\nVmSize:\t 2300000 kB\nVmHWM:\t  456789 kB\n"
    "VmRSS:\t  400000 kB\nThreads:\t23\n";

// The parentheses and spaces inside the program name must not shift the fields: the first line
// gives 1500 + 250 + 30 + 20 = 1800, the second 7 + 3 with no children.
TEST(ProcessStats, CpuTicksAreUserSystemAndEndedChildren) {
    EXPECT_EQ(parseCpuTicks(kStat), 1500u + 250u + 30u + 20u);
    EXPECT_EQ(parseCpuTicks("1 (init) S 0 1 1 0 -1 0 0 0 0 0 7 3 0 0 20 0 1 0 5 0 0"), 10u);
}

// All three fields must be there although only the first is used. A leading space, a sign or a
// letter in the number refuses the line.
TEST(ProcessStats, ThreadRunTimeIsTheFirstSchedstatField) {
    EXPECT_EQ(parseSchedstatRunNs("14794142 2854005 5\n"), 14794142u);
    EXPECT_EQ(parseSchedstatRunNs("0 0 0"), 0u);
    for (const char* line : {"", "14794142", " 14794142 2854005 5", "-5 2 1", "12a 3 4"}) {
        EXPECT_FALSE(parseSchedstatRunNs(line).has_value()) << line;
    }
}

// In turn: an empty line, a name without parentheses, a line that ends before the times, and a
// user time that is not a number.
TEST(ProcessStats, BrokenStatLinesGiveNothing) {
    for (const char* line : {"", "4242 telmora S 1 2 3", "4242 (x) S 1 4242 4242 0 -1 0 0 0 0 0",
                             "4242 (x) S 1 4242 4242 0 -1 0 0 0 0 0 12a 3 0 0 20"}) {
        EXPECT_FALSE(parseCpuTicks(line).has_value()) << line;
    }
}

TEST(ProcessStats, StatusFields) {
    EXPECT_EQ(parseStatusKb(kStatus, "VmHWM"), 456789u);
    EXPECT_EQ(parseStatusKb(kStatus, "VmRSS"), 400000u);
    EXPECT_EQ(parseStatusKb(kStatus, "VmPeak"), 2345678u);
    // "Threads" has no unit; "VmH" is only the start of a name.
    EXPECT_FALSE(parseStatusKb(kStatus, "Threads").has_value());
    EXPECT_FALSE(parseStatusKb(kStatus, "VmH").has_value());
    EXPECT_FALSE(parseStatusKb("", "VmHWM").has_value());
}

// 100 ticks at 100 a second are 1 s of CPU, which over 2 s is 50 %. A count that went backwards or
// a span of no length gives 0.
TEST(ProcessStats, CpuPercentOfOneCore) {
    EXPECT_DOUBLE_EQ(bench::cpuPercent(1000, 1100, 100, 2.0), 50.0);
    EXPECT_DOUBLE_EQ(bench::cpuPercent(0, 500, 100, 2.0), 250.0);  // several threads
    EXPECT_DOUBLE_EQ(bench::cpuPercent(1100, 1000, 100, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(bench::cpuPercent(0, 100, 100, 0.0), 0.0);
}

// The sampler is built from root's path and reads the clock through seconds, so both are declared
// before it.
class FakeProc : public ::testing::Test {
protected:
    // Replaces the whole file, so a test can move the process on by writing again. The folder name
    // is the process id given to the sampler.
    void write(const char* name, const QByteArray& text) {
        QDir(root.path()).mkpath(QStringLiteral("77"));
        QFile file(root.path() + QStringLiteral("/77/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    static QByteArray statWithTicks(int utime, int stime) {
        return QByteArray("77 (app) R 1 77 77 0 -1 0 0 0 0 0 ") + QByteArray::number(utime) + " " +
               QByteArray::number(stime) + " 0 0 20 0 9 0 100 0 0\n";
    }

    QTemporaryDir root;
    double seconds = 100.0;
    bench::ProcessSampler sampler{77, root.path().toStdString(), [this] { return seconds; }};
    // The machine's real tick rate, so that the tests can write CPU time in seconds and expect the
    // same percentage everywhere.
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
};

// The CPU time goes from 3 + 1 = 4 s to 5 + 2 = 7 s while the clock moves by 2 s: 3 / 2 is 150 %.
// The status file appears only after begin(), which therefore works without it.
TEST_F(FakeProc, CpuBetweenBeginAndEndAndThePeakAtTheEnd) {
    write("stat", statWithTicks(int(ticksPerSecond) * 3, int(ticksPerSecond)));
    ASSERT_TRUE(sampler.begin());
    // Two seconds later, three more seconds of CPU: one and a half cores.
    seconds += 2.0;
    write("stat", statWithTicks(int(ticksPerSecond) * 5, int(ticksPerSecond) * 2));
    write("status", kStatus);
    const auto usage = sampler.end();
    ASSERT_TRUE(usage.has_value());
    EXPECT_DOUBLE_EQ(usage->cpuPercent, 150.0);
    EXPECT_EQ(usage->peakMemoryKb, 456789u);
}

// end() gives nothing after a begin() that failed, and also when the process disappears after one
// that succeeded.
TEST_F(FakeProc, NothingForAProcessThatIsGone) {
    EXPECT_FALSE(sampler.begin());
    EXPECT_FALSE(sampler.end().has_value());
    write("stat", statWithTicks(1, 1));
    ASSERT_TRUE(sampler.begin());
    QDir(root.path() + QStringLiteral("/77")).removeRecursively();
    EXPECT_FALSE(sampler.end().has_value());
}

TEST(ProcessSampler, ThisProcessPeakGrowsWithTouchedMemory) {
    bench::ProcessSampler self(getpid());
    ASSERT_TRUE(self.begin());
    const auto before = self.end();
    ASSERT_TRUE(before.has_value());
    // Enough memory to lift the resident size 64 MB above the earlier peak.
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const auto resident = parseStatusKb(status.readAll().toStdString(), "VmRSS");
    ASSERT_TRUE(resident.has_value());
    // The block first fills the gap up to the old peak, then adds 64 MB. With a peak of 100000 kB
    // and 90000 kB resident that is 10000 + 65536 = 75536 kB, shifted by ten into bytes.
    const size_t bytes = size_t(before->peakMemoryKb - *resident + (64u << 10)) << 10;
    const std::unique_ptr<char[]> block(new char[bytes]);
    std::memset(block.get(), 1, bytes);  // resident only once written
    // A second end() on the same begin(): the sampler can be read more than once.
    const auto after = self.end();
    // Reading the block back keeps the memset from being dropped as a write nobody uses.
    EXPECT_EQ(block[bytes - 1], 1);
    ASSERT_TRUE(after.has_value());
    // Asks for 60 of the 64 MB, which leaves room for resident memory that shrank in between.
    EXPECT_GE(after->peakMemoryKb, before->peakMemoryKb + (60u << 10));
}

}  // namespace
