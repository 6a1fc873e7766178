#include <gtest/gtest.h>

#include <QPromise>
#include <QTimer>

#include "app/session/auth/ConnPwdCheck.h"
#include "app/session/auth/ConnPwdHash.h"
#include "tests/support/held_thread_pool.h"
#include "tests/support/qt_wait.h"

namespace {

using app::ConnPwdChecker;

const QString kPassword = QStringLiteral("482913");

// Waits for the check and keeps its outcome where the test can see it.
QCoro::Task<> keepOutcome(QFuture<bool> check, std::optional<std::optional<bool>>* outcome) {
    *outcome = co_await app::awaitCheck(std::move(check));
}

// Runs the event loop until a timer started now has fired.
bool eventLoopTurns() {
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    return tmtest::waitUntil([&] { return fired; });
}

TEST(ConnPwdCheck, AnswersLikeVerifyConnPwd) {
    const QString hash = *app::bcryptHash(kPassword, app::kMinBcryptCost);
    ConnPwdChecker checker;
    struct Case {
        const char* name;
        QString plain;
        QString hash;
        bool right;
    };
    const std::vector<Case> cases{
        {"right password", kPassword, hash, true},
        {"wrong password", QStringLiteral("482912"), hash, false},
        {"not a bcrypt hash", kPassword, QStringLiteral("$2a$10$short"), false},
        {"no password of its own", QString(), hash, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tmtest::await(app::awaitCheck(checker.check(c.plain, c.hash))), c.right);
    }
}

// The caller's thread goes on with its events while the check waits for (and runs on) a worker.
TEST(ConnPwdCheck, TheEventLoopRunsWhileACheckIsUnderWay) {
    const QString hash = *app::bcryptHash(kPassword, app::kMinBcryptCost);
    tmtest::HeldThreadPool held;
    ConnPwdChecker checker(held.pool());
    const QFuture<bool> check = checker.check(kPassword, hash);
    ASSERT_TRUE(eventLoopTurns());
    EXPECT_FALSE(check.isFinished());

    std::optional<std::optional<bool>> outcome;
    const QCoro::Task<> waiting = keepOutcome(check, &outcome);
    ASSERT_TRUE(eventLoopTurns());
    EXPECT_FALSE(outcome.has_value());

    held.release();
    ASSERT_TRUE(tmtest::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::optional<bool>(true));
}

// A check keeps what it needs: the checker (and the texts it was given) may go first.
TEST(ConnPwdCheck, ACheckOutlivesItsChecker) {
    const QString hash = *app::bcryptHash(kPassword, app::kMinBcryptCost);
    tmtest::HeldThreadPool held;
    QFuture<bool> check;
    {
        ConnPwdChecker checker(held.pool());
        check = checker.check(kPassword, hash);
    }
    held.release();
    EXPECT_EQ(tmtest::await(app::awaitCheck(check)), std::optional<bool>(true));
}

TEST(ConnPwdCheck, ACheckDroppedWithoutAResultGivesNothing) {
    QFuture<bool> dropped;
    {
        QPromise<bool> promise;
        dropped = promise.future();
        promise.start();
    }  // abandoned: cancelled and finished without a result
    EXPECT_EQ(tmtest::await(app::awaitCheck(dropped)), std::nullopt);

    QPromise<bool> late;
    QFuture<bool> later = late.future();
    late.start();
    std::optional<std::optional<bool>> outcome;
    const QCoro::Task<> waiting = keepOutcome(later, &outcome);
    ASSERT_TRUE(eventLoopTurns());
    EXPECT_FALSE(outcome.has_value());
    late.addResult(false);
    late.finish();
    ASSERT_TRUE(tmtest::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::optional<bool>(false));
}

}  // namespace
