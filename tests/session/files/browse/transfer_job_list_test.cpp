// The job list: ids, progress and done reports from the peer, and the reply waiter.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/logging/AppLog.h"
#include "app/session/files/browse/TransferJobList.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::JobState;
using app::Json;
using app::TransferJob;

app::FileEntry fileOfSize(qint64 size) {
    app::FileEntry entry;
    entry.name = QStringLiteral("f");
    entry.size = size;
    return entry;
}

class TransferJobListTest : public ::testing::Test {
protected:
    app::TransferIdCounter ids;
    app::TransferJobList jobs{ids};
};

TEST_F(TransferJobListTest, IdsComeFromTheOneCounterOfTheRun) {
    // A second list on the same counter takes id 2, which leaves a gap in the first list: its jobs
    // are 1 and 3.
    app::TransferJobList other{ids};
    QSignalSpy changes(&jobs, &app::TransferJobList::jobsChanged);
    EXPECT_EQ(jobs.addJob(fileOfSize(10)), 1);
    EXPECT_EQ(other.addJob(fileOfSize(20)), 2);
    EXPECT_EQ(jobs.addJob(fileOfSize(30)), 3);
    EXPECT_EQ(changes.size(), 2);
    ASSERT_EQ(jobs.count(), 2);
    EXPECT_EQ(jobs.jobs()[0], (TransferJob{JobState::InProgress, 1, 0.0, 10}));
    EXPECT_EQ(jobs.jobs()[1], (TransferJob{JobState::InProgress, 3, 0.0, 30}));
    EXPECT_EQ(jobs.indexOfJob(3), 1);
    EXPECT_EQ(jobs.indexOfJob(2), -1);
    EXPECT_EQ(jobs.jobValues()[1].value<TransferJob>().size, 30);
}

TEST_F(TransferJobListTest, ProgressKeepsTheSpeedOfThatJob) {
    jobs.addJob(fileOfSize(10));
    // A second job, so that an update applied to the wrong row would show. On the fixture's fresh
    // counter its id is 2, which the log text below spells out.
    const qint64 id = jobs.addJob(fileOfSize(99));
    QSignalSpy changes(&jobs, &app::TransferJobList::jobsChanged);
    tmtest::LogCapture log(app::AppLog::logger());
    const Json progress = {{"id", id}, {"finished_size", 99}, {"file_num", 1}, {"speed", 2048.5}};
    EXPECT_TRUE(jobs.tryUpdateJobProgress(progress));
    EXPECT_EQ(jobs.jobs()[1], (TransferJob{JobState::InProgress, id, 2048.5, 99}));
    EXPECT_EQ(jobs.jobs()[0].speed, 0.0);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(log.count(spdlog::level::info, "update job 2 with " + progress.dump()), 1u);
    // A whole-number speed is a speed too.
    EXPECT_TRUE(jobs.tryUpdateJobProgress(
        {{"id", id}, {"finished_size", 99}, {"file_num", 1}, {"speed", 7}}));
    EXPECT_EQ(jobs.jobs()[1].speed, 7.0);
}

TEST_F(TransferJobListTest, MalformedProgressChangesNothing) {
    const qint64 id = jobs.addJob(fileOfSize(99));
    const Json good = {{"id", id}, {"finished_size", 99}, {"file_num", 1}, {"speed", 5.0}};
    // Each pair spoils one key of a good report. A null value means a missing key, since the loop
    // erases it rather than sending null. A fraction is refused for finished_size, although speed
    // accepts whole numbers and fractions alike.
    const std::pair<const char*, Json> faults[] = {
        {"file_num", nullptr},  {"file_num", "1"},          {"speed", nullptr}, {"speed", "fast"},
        {"finished_size", 1.5}, {"finished_size", nullptr}, {"id", "1"},        {"id", nullptr},
    };
    QSignalSpy changes(&jobs, &app::TransferJobList::jobsChanged);
    tmtest::LogCapture log(app::AppLog::logger());
    for (const auto& [key, value] : faults) {
        Json data = good;
        if (value.is_null()) {
            data.erase(key);
        } else {
            data[key] = value;
        }
        EXPECT_FALSE(jobs.tryUpdateJobProgress(data)) << data.dump();
        // The capture covers the whole loop, so the faults must all give different texts for each
        // count to be 1.
        EXPECT_EQ(
            log.count(spdlog::level::err, "Failed to tryUpdateJobProgress, evt: " + data.dump()),
            1u)
            << data.dump();
    }
    // The job's id is 1, so the fault that sends "1" as text would have hit it had text been
    // converted.
    EXPECT_EQ(jobs.jobs()[0], (TransferJob{JobState::InProgress, id, 0.0, 99}));
    EXPECT_EQ(changes.size(), 0);
}

TEST_F(TransferJobListTest, ReportsForAnUnknownIdAreIgnored) {
    jobs.addJob(fileOfSize(1));
    // A copy, so the later comparison does not compare the list with itself.
    const QList<TransferJob> before = jobs.jobs();
    QSignalSpy changes(&jobs, &app::TransferJobList::jobsChanged);
    EXPECT_FALSE(jobs.tryUpdateJobProgress(
        {{"id", 77}, {"finished_size", 1}, {"file_num", 1}, {"speed", 1.0}}));
    EXPECT_FALSE(jobs.markJobDone({{"id", 77}, {"totalSize", 1}, {"file_num", 1}}));
    EXPECT_EQ(jobs.jobs(), before);
    EXPECT_EQ(changes.size(), 0);
}

TEST_F(TransferJobListTest, DoneMarksTheJobWhenTheReportIsWellFormed) {
    const qint64 first = jobs.addJob(fileOfSize(1));
    const qint64 second = jobs.addJob(fileOfSize(2));
    QSignalSpy changes(&jobs, &app::TransferJobList::jobsChanged);
    // A missing file_num, a file_num as text and an id as text each leave the job in progress.
    EXPECT_FALSE(jobs.markJobDone({{"id", second}, {"totalSize", 2}}));
    EXPECT_FALSE(jobs.markJobDone({{"id", second}, {"totalSize", 2}, {"file_num", "1"}}));
    EXPECT_FALSE(jobs.markJobDone({{"id", "2"}, {"file_num", 1}}));
    EXPECT_EQ(jobs.jobs()[1].state, JobState::InProgress);
    EXPECT_TRUE(jobs.markJobDone({{"id", second}, {"totalSize", 2}, {"file_num", 1}}));
    EXPECT_EQ(jobs.jobs()[1].state, JobState::Done);
    EXPECT_EQ(jobs.jobs()[0].state, JobState::InProgress);
    EXPECT_EQ(jobs.indexOfJob(first), 0);
    // One signal for four reports: the three refused ones are silent.
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(TransferJobListTest, ClearingTheListLeavesTheCounterGoing) {
    jobs.addJob(fileOfSize(1));
    jobs.clearJobs();
    EXPECT_EQ(jobs.count(), 0);
    // The counter had given out 1, and clearing the list does not take it back, so a late report
    // for job 1 cannot hit the new job.
    EXPECT_EQ(jobs.addJob(fileOfSize(1)), 2);
}

TEST(ReplyWaiter, TheReplyEndsTheWait) {
    app::ReplyWaiter waiter(std::chrono::seconds(30));
    // The wait is pending as soon as wait() is called, before its task is awaited; that lets the
    // test answer first and await afterwards. The long time out keeps the timer from ending it.
    auto waiting = waiter.wait();
    EXPECT_TRUE(waiter.isPending());
    EXPECT_TRUE(waiter.complete({{"file_num", "1"}}));
    const auto reply = tmtest::await(std::move(waiting));
    ASSERT_TRUE(reply) << reply.error.toStdString();
    EXPECT_EQ(reply.value->dump(), R"({"file_num":"1"})");
    EXPECT_FALSE(waiter.isPending());
    // With no wait left to end, a late reply is turned down and complete() says so.
    EXPECT_FALSE(waiter.complete({{"late", true}}));
}

TEST(ReplyWaiter, ASecondWaitFailsAtOnceAndTheFirstGoesOn) {
    app::ReplyWaiter waiter(std::chrono::seconds(30));
    auto first = waiter.wait();
    // The refusal comes back as an error of the second task; the pending first wait is untouched
    // and ends with its own reply below.
    const auto second = tmtest::await(waiter.wait());
    EXPECT_FALSE(second);
    EXPECT_EQ(second.error, "Already start listen");
    waiter.complete(Json::object());
    EXPECT_TRUE(tmtest::await(std::move(first)));
}

TEST(ReplyWaiter, AnUnansweredWaitTimesOutAndFreesTheWaiter) {
    app::ReplyWaiter waiter(std::chrono::milliseconds(20));
    const auto timedOut = tmtest::await(waiter.wait());
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(timedOut.error, "Time out");
    EXPECT_FALSE(waiter.isPending());
    // A timed-out wait leaves nothing behind that blocks the next one. The reply is given before
    // the event loop runs again, so the 20 ms cannot run out first.
    auto next = waiter.wait();
    waiter.complete({{"n", 1}});
    EXPECT_TRUE(tmtest::await(std::move(next)));
}

TEST(ReplyWaiter, TheJobListsWaiterUsesTheGivenTimeOut) {
    app::TransferIdCounter ids;
    app::TransferJobList jobs{ids, std::chrono::milliseconds(10)};
    EXPECT_EQ(tmtest::await(jobs.replyWaiter().wait()).error, "Time out");
}

}  // namespace
