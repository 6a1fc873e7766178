// The harness's watch over the programs a test starts: which ends are faults and which are not.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "tests/e2e/support/watched_process.h"

namespace {

using e2e::WatchedProcess;

struct EndCase {
    const char* name;
    const char* script;  // run by /bin/sh
    WatchedProcess::Ending ending;
    // What the test does once the program runs.
    std::function<void(WatchedProcess&)> act;
    // A text the one fault must hold; empty when there must be none.
    const char* fault;
    // Where the output shown with the fault begins.
    const char* shownFrom = "ready";
};

void PrintTo(const EndCase& endCase, std::ostream* out) {
    *out << endCase.name;
}

void stop(WatchedProcess& program) {
    program.stop();
}

// The script has printed "ready": it runs, with its traps in place.
void waitReady(WatchedProcess& program) {
    ASSERT_TRUE(program.waitForOutput("ready", 10000)) << program.output().toStdString();
}

const WatchedProcess::Ending kExitsOnTerm{SIGTERM, false, 3000};
const WatchedProcess::Ending kDiesOfTerm{SIGTERM, true, 3000};

class WatchedProcessEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(WatchedProcessEnds, AreJudged) {
    const EndCase& end = GetParam();
    WatchedProcess program(QStringLiteral("probe"), end.ending);
    ASSERT_TRUE(program.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), end.script}));
    waitReady(program);
    end.act(program);
    const QStringList faults = program.takeFaults();
    if (*end.fault == '\0') {
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    } else {
        ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
        EXPECT_TRUE(faults.first().contains(QString::fromUtf8(end.fault)))
            << faults.first().toStdString();
        // The report names the program and shows its output: the end of it, or a sanitizer
        // report from its first line.
        EXPECT_TRUE(faults.first().startsWith(QStringLiteral("probe (pid ")));
        EXPECT_TRUE(faults.first().contains(QStringLiteral("--- its output ---\n") + end.shownFrom))
            << faults.first().toStdString();
    }
}

// A shell that exits 0 on SIGTERM, as our programs do (`wait` returns at once on a signal), and
// a program with no handler.
constexpr const char* kCleanOnTerm = "trap 'kill $!; exit 0' TERM; echo ready; sleep 60 & wait";
constexpr const char* kPlain = "echo ready; exec sleep 60";

INSTANTIATE_TEST_SUITE_P(
    Cases, WatchedProcessEnds,
    ::testing::Values(
        EndCase{"AskedAndExitsZero", kCleanOnTerm, kExitsOnTerm, stop, ""},
        EndCase{"AskedAndExitsOtherwise", "trap 'exit 3' TERM; echo ready; sleep 60 & wait",
                kExitsOnTerm, stop, "exit status 3"},
        EndCase{"AskedAndDiesOfTheSignal", kPlain, kExitsOnTerm, stop, "killed by SIGTERM"},
        EndCase{"AskedAndDiesOfTheSignalAsItsEndingSays", kPlain, kDiesOfTerm, stop, ""},
        EndCase{"AskedAndIgnoresIt", "trap '' TERM; echo ready; exec sleep 60", kExitsOnTerm, stop,
                "did not end within 3000 ms"},
        EndCase{"EndsByItself", "echo ready; sleep 0.2; exit 0", kExitsOnTerm,
                [](WatchedProcess& p) { p.waitForOutput("never printed", 3000); },
                "ended by itself"},
        EndCase{"CrashesByItself", "ulimit -c 0; echo ready; kill -SEGV $$", kExitsOnTerm,
                [](WatchedProcess& p) { p.waitForOutput("never printed", 3000); },
                "killed by SIGSEGV"},
        EndCase{"EndsAsTheTestWaitsFor", "echo ready; exit 1", kExitsOnTerm,
                [](WatchedProcess& p) { EXPECT_EQ(p.waitForExit(5000), 1); }, ""},
        EndCase{"DiesWhileTheTestWaits", "ulimit -c 0; echo ready; kill -ABRT $$", kExitsOnTerm,
                [](WatchedProcess& p) { p.waitForExit(5000); }, "killed by SIGABRT"},
        EndCase{"KilledByTheTest", kPlain, kExitsOnTerm, [](WatchedProcess& p) { p.kill(); }, ""},
        EndCase{"FrozenThenAsked", kCleanOnTerm, kExitsOnTerm,
                [](WatchedProcess& p) {
                    p.freeze();
                    p.stop();
                },
                ""},
        EndCase{"PrintsASanitizerReportAndExitsZero",
                "trap 'kill $!; exit 0' TERM; echo ready; echo '==1==ERROR: AddressSanitizer: "
                "heap-use-after-free' >&2; sleep 60 & wait",
                kExitsOnTerm, stop, "sanitizer report", "==1==ERROR: AddressSanitizer"},
        EndCase{"PrintsARuntimeErrorAndRunsOn",
                "trap 'kill $!; exit 0' TERM; echo ready; echo 'x.cpp:3:5: runtime error: "
                "signed integer overflow' >&2; sleep 60 & wait",
                kExitsOnTerm, [](WatchedProcess&) {}, "sanitizer report", "x.cpp:3:5: runtime"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WatchedProcess, ReportsAFaultAsAFailureOfTheRunningTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            WatchedProcess program(QStringLiteral("short-lived"));
            program.start(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("exit 4")});
            program.waitForOutput("never printed", 3000);
        },
        "short-lived");
}

TEST(WatchedProcess, JudgesEachRunWhenStartedAgain) {
    WatchedProcess program(QStringLiteral("restarted"), kExitsOnTerm);
    ASSERT_TRUE(program.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), "exit 5"}));
    program.waitForOutput("never printed", 3000);
    ASSERT_TRUE(program.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), kCleanOnTerm}));
    waitReady(program);
    EXPECT_TRUE(program.stop());
    const QStringList faults = program.takeFaults();
    ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.first().contains("exit status 5, run 1"));
}

}  // namespace
