/*
 * Checks that work given to a thread pool runs on another thread while the awaiting coroutine
 * resumes on the thread that started it, and that a future finished before the await still gives
 * its value.
 */
#include "app/core/platform/BackgroundWork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "tests/support/qt_wait.h"

namespace {

using app::runInBackground;

TEST(BackgroundWork, TheWorkRunsOffTheCallingThreadAndTheResultComesBackOnIt) {
    QThreadPool pool;
    QThread* const caller = QThread::currentThread();
    // The outer optional tells whether the coroutine has resumed, the inner one is what the await
    // returned.
    std::optional<std::optional<QThread*>> workThread;
    QThread* resumedOn = nullptr;
    auto task = [&]() -> QCoro::Task<> {
        workThread = co_await runInBackground(pool, [] { return QThread::currentThread(); });
        resumedOn = QThread::currentThread();
    };
    // The coroutine uses the captures of this lambda after it suspends, so the lambda must stay
    // alive until the wait below ends.
    task();
    ASSERT_TRUE(tmtest::waitUntil([&] { return workThread.has_value(); }));
    ASSERT_TRUE(workThread->has_value());
    EXPECT_NE(**workThread, caller);
    EXPECT_EQ(resumedOn, caller);
}

TEST(BackgroundWork, AFutureThatFinishedBeforeTheWaitIsStillRead) {
    QThreadPool pool;
    QFuture<int> future = app::startInBackground(pool, [] { return 42; });
    // Makes sure the future is finished before anything awaits it.
    pool.waitForDone();
    std::optional<std::optional<int>> result;
    auto task = [&]() -> QCoro::Task<> { result = co_await app::awaitBackground(future); };
    task();
    ASSERT_TRUE(tmtest::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::optional<int>(42));
}

}  // namespace
