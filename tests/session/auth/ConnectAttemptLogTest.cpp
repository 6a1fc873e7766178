#include <gtest/gtest.h>

#include <QString>

#include "app/session/auth/ConnectAttemptLog.h"

namespace {

using app::ConnectAttemptLog;

const QString kRefusal = QStringLiteral("10分钟内连接密码输入错误超过 5 次");

// A log whose clock the test moves by hand.
class ConnectAttemptLogTest : public ::testing::Test {
protected:
    void fail(const QString& peer, int times = 1) {
        for (int i = 0; i < times; ++i) {
            log.recordFailedAttempt(peer);
        }
    }
    void expectAllowed(const QString& peer) {
        const auto verdict = log.checkAttemptAllowed(peer);
        EXPECT_TRUE(verdict.isAllow) << peer.toStdString();
        EXPECT_TRUE(verdict.desc.isEmpty()) << verdict.desc.toStdString();
    }
    void expectRefused(const QString& peer) {
        const auto verdict = log.checkAttemptAllowed(peer);
        EXPECT_FALSE(verdict.isAllow) << peer.toStdString();
        EXPECT_EQ(verdict.desc, kRefusal);
    }

    static constexpr qint64 kStart = 1'700'000'000'000'000;
    qint64 now = kStart;
    ConnectAttemptLog log{[this] { return now; }};
};

TEST_F(ConnectAttemptLogTest, ConstantsMatchTheRule) {
    EXPECT_EQ(ConnectAttemptLog::kWindowMicros, 600'000'000);
    EXPECT_EQ(ConnectAttemptLog::kMaxFailuresPerPeer, 5);
    EXPECT_EQ(ConnectAttemptLog::kGlobalFailureLimit, 20);
}

TEST_F(ConnectAttemptLogTest, FiveFailuresAreAllowedTheSixthIsRefused) {
    expectAllowed("peer-a");
    for (int i = 0; i < 5; ++i) {
        fail("peer-a");
        now += 1'000'000;
        expectAllowed("peer-a");
    }
    fail("peer-a");
    expectRefused("peer-a");
    EXPECT_EQ(log.size(), 6);
}

TEST_F(ConnectAttemptLogTest, OtherPeersFailuresDoNotCountForAPeer) {
    fail("peer-a", 6);
    fail("peer-b", 5);
    expectRefused("peer-a");
    expectAllowed("peer-b");
    expectAllowed("peer-c");
    fail("peer-b");
    expectRefused("peer-b");
}

TEST_F(ConnectAttemptLogTest, FailuresLeaveTheWindowAfterTenMinutes) {
    fail("peer-a", 6);
    now = kStart + ConnectAttemptLog::kWindowMicros - 1;
    expectRefused("peer-a");
    EXPECT_EQ(log.size(), 6);

    // Only failures later than now - window count.
    now = kStart + ConnectAttemptLog::kWindowMicros;
    expectAllowed("peer-a");
    EXPECT_EQ(log.size(), 0);

    now = kStart + ConnectAttemptLog::kWindowMicros + 1;
    expectAllowed("peer-a");
}

TEST_F(ConnectAttemptLogTest, OnlyTheOldFailuresLeave) {
    fail("peer-a", 3);
    now += ConnectAttemptLog::kWindowMicros / 2;
    fail("peer-a", 3);
    expectRefused("peer-a");

    now = kStart + ConnectAttemptLog::kWindowMicros + 1;
    expectAllowed("peer-a");
    EXPECT_EQ(log.size(), 3);
    // The three newer failures still count: three more make six inside the window.
    fail("peer-a", 3);
    expectRefused("peer-a");
}

TEST_F(ConnectAttemptLogTest, RecordingDropsExpiredEntriesToo) {
    fail("peer-a", 4);
    fail("peer-b", 4);
    now += ConnectAttemptLog::kWindowMicros + 1;
    fail("peer-c");
    EXPECT_EQ(log.size(), 1);
}

TEST_F(ConnectAttemptLogTest, TwentyFailuresFromAnyIdsRefuseEveryone) {
    for (int i = 0; i < 19; ++i) {
        fail(QStringLiteral("fake-%1").arg(i));
    }
    expectAllowed("fresh");
    expectAllowed("fake-0");

    fail("fake-19");
    expectRefused("fresh");
    expectRefused("fake-0");

    // The lock lifts when enough failures leave the window.
    now += ConnectAttemptLog::kWindowMicros + 1;
    expectAllowed("fresh");
}

TEST_F(ConnectAttemptLogTest, GlobalLimitLiftsOnceTheCountDropsBelowTwenty) {
    fail("early");
    now += 1'000'000;
    for (int i = 0; i < 19; ++i) {
        fail(QStringLiteral("fake-%1").arg(i));
    }
    expectRefused("fresh");
    // The first failure leaves; 19 remain.
    now = kStart + ConnectAttemptLog::kWindowMicros + 1;
    expectAllowed("fresh");
    EXPECT_EQ(log.size(), 19);
}

TEST(ConnectAttemptLogSystemClock, CountsFailuresWithTheDefaultClock) {
    ConnectAttemptLog log;
    for (int i = 0; i < 6; ++i) {
        log.recordFailedAttempt("peer-a");
    }
    EXPECT_FALSE(log.checkAttemptAllowed("peer-a").isAllow);
    EXPECT_TRUE(log.checkAttemptAllowed("peer-b").isAllow);
}

}  // namespace
