/*
 * Checks how arriving bytes become a progress fraction and, when due, commands with speed and
 * completion. A new report needs both a changed two-decimal percentage key and elapsed time, and
 * speed is measured from the last report made. Chunks only move the fraction; the done command
 * comes from completed(). Time is passed in as milliseconds, so the tests need no clock.
 */
#include "app/session/files/transfer/TransferProgress.h"

#include <gtest/gtest.h>

namespace {

using namespace app;

TEST(TransferProgress, ReportsSpeedWhenTheTwoDecimalKeyChanges) {
    TransferProgress progress(9, 1000, false, 10'000);
    struct Step {
        qint64 received;
        qint64 nowMs;
        double fraction;
        bool command;
        double speed;  // when a command is due
    };
    // The order matters, since each step builds on the state left by the one before. The step at
    // 10900 reports nothing and so does not move the baseline: the next speed is 250 bytes over
    // 10500 to 11000, not over 100 ms.
    const Step steps[] = {
        {0, 10'500, 0.0, true, 0.0},       // first key "0.00"
        {0, 10'900, 0.0, false, 0},        // same key: nothing
        {250, 11'000, 0.25, true, 500.0},  // 250 bytes in 0.5 s
        {250, 11'000, 0.25, false, 0},     // same key again
        {500, 11'000, 0.5, false, 0},      // no time passed: nothing kept, tried again below
        {500, 11'250, 0.5, true, 1000.0},  // 250 bytes since the last report in 0.25 s
    };
    for (const Step& step : steps) {
        const TransferProgressDecision d = progress.chunkArrived(step.received, 1000, step.nowMs);
        EXPECT_DOUBLE_EQ(d.progress, step.fraction) << step.received << "@" << step.nowMs;
        // ASSERT stops here on a mismatch, because the command is dereferenced below.
        ASSERT_EQ(d.progressCommand.has_value(), step.command)
            << step.received << "@" << step.nowMs;
        EXPECT_FALSE(d.doneCommand);
        if (step.command) {
            // finished_size stays at the total of 1000 in each command, even when only 250 bytes
            // have arrived.
            EXPECT_EQ(
                d.progressCommand->dump(),
                Json({{"id", 9}, {"finished_size", 1000}, {"file_num", 1}, {"speed", step.speed}})
                    .dump());
        }
    }
}

// A chunk reaching byte 100 of 100 stays below 1.0, because the file still has to be completed
// before it counts as done.
TEST(TransferProgress, DoneComesOnlyFromCompletionEvenWhenAChunkClaimsTheEnd) {
    TransferProgress progress(4, 100, false, 0);
    const TransferProgressDecision chunk = progress.chunkArrived(100, 100, 1000);
    EXPECT_LT(chunk.progress, 1.0);
    EXPECT_FALSE(chunk.doneCommand);

    const TransferProgressDecision done = progress.completed(100, 2000);
    EXPECT_DOUBLE_EQ(done.progress, 1.0);
    ASSERT_TRUE(done.progressCommand);
    EXPECT_EQ(progress.lastKey(), QStringLiteral("100.00"));
    ASSERT_TRUE(done.doneCommand);
    EXPECT_EQ(done.doneCommand->dump(), R"({"id":4,"totalSize":100,"file_num":1})");
}

// Start and completion share the time 500, so there is no interval to divide by and the speed
// report is left out. The done command does not depend on it.
TEST(TransferProgress, DoneIsSentEvenWhenNoTimePassedSinceTheLastReport) {
    TransferProgress progress(4, 100, false, 500);
    const TransferProgressDecision done = progress.completed(100, 500);
    EXPECT_FALSE(done.progressCommand);
    EXPECT_TRUE(done.doneCommand);
}

// With a size of 0 the fraction cannot come from a division, so it is 0 until completed() sets it
// to 1.
TEST(TransferProgress, AnEmptyFileIsAtZeroUntilCompleteThenAtOne) {
    TransferProgress progress(2, 0, false, 0);
    EXPECT_DOUBLE_EQ(progress.chunkArrived(0, 0, 10).progress, 0.0);
    const TransferProgressDecision done = progress.completed(0, 20);
    EXPECT_DOUBLE_EQ(done.progress, 1.0);
    EXPECT_TRUE(done.doneCommand);
}

// The third constructor argument marks a quick send: the fraction is still computed, but neither
// command is produced.
TEST(TransferProgress, AQuickSendOnlyMovesItsRecord) {
    TransferProgress progress(0, 1000, true, 0);
    const TransferProgressDecision chunk = progress.chunkArrived(500, 1000, 100);
    EXPECT_DOUBLE_EQ(chunk.progress, 0.5);
    EXPECT_FALSE(chunk.progressCommand);
    const TransferProgressDecision done = progress.completed(1000, 200);
    EXPECT_DOUBLE_EQ(done.progress, 1.0);
    EXPECT_FALSE(done.progressCommand);
    EXPECT_FALSE(done.doneCommand);
}

}  // namespace
