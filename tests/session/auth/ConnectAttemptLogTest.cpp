#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "app/session/auth/ConnectAttemptLog.h"

namespace {

using app::ConnectAttemptLog;
constexpr qint64 kWindow = app::attempt_rules::kFailureWindowMicros;

const QString kRefusal = QStringLiteral("10分钟内连接密码输入错误超过 5 次");
const QString kPaced = QStringLiteral("连接尝试过于频繁，请稍后再试");
constexpr qint64 kSecond = 1'000'000;
constexpr qint64 kMinute = 60 * kSecond;

// A log whose clock the test moves by hand.
class ConnectAttemptLogTest : public ::testing::Test {
protected:
    void fail(const QString& peer, int times = 1) {
        for (int i = 0; i < times; ++i) {
            log.recordFailedAttempt(peer);
        }
    }
    void expectAllowed(const QString& peer) {
        const auto verdict = log.admitAttempt(peer);
        EXPECT_TRUE(verdict.isAllow) << peer.toStdString();
        EXPECT_TRUE(verdict.desc.isEmpty()) << verdict.desc.toStdString();
    }
    void expectRefused(const QString& peer, const QString& desc = kRefusal) {
        const auto verdict = log.admitAttempt(peer);
        EXPECT_FALSE(verdict.isAllow) << peer.toStdString();
        EXPECT_EQ(verdict.desc, desc);
    }
    // The whole of an attempt as the host makes it: admitted, checked, found wrong.
    void failAdmitted(const QString& peer) {
        expectAllowed(peer);
        fail(peer);
    }

    static constexpr qint64 kStart = 1'700'000'000'000'000;
    qint64 now = kStart;
    ConnectAttemptLog log{[this] { return now; }};
};

TEST_F(ConnectAttemptLogTest, ConstantsMatchTheRule) {
    EXPECT_EQ(app::attempt_rules::kFailureWindowMicros, 600'000'000);
    EXPECT_EQ(app::attempt_rules::kMaxFailuresPerPeer, 5);
    EXPECT_EQ(ConnectAttemptLog::kPeerLockedText, kRefusal);
    EXPECT_EQ(ConnectAttemptLog::kPacedText, kPaced);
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
    now = kStart + kWindow - 1;
    expectRefused("peer-a");
    EXPECT_EQ(log.size(), 6);

    // Only failures later than now - window count.
    now = kStart + kWindow;
    expectAllowed("peer-a");
    EXPECT_EQ(log.size(), 0);

    now = kStart + kWindow + 1;
    expectAllowed("peer-a");
}

TEST_F(ConnectAttemptLogTest, OnlyTheOldFailuresLeave) {
    fail("peer-a", 3);
    now += kWindow / 2;
    fail("peer-a", 3);
    expectRefused("peer-a");

    now = kStart + kWindow + 1;
    expectAllowed("peer-a");
    EXPECT_EQ(log.size(), 3);
    // The three newer failures still count: three more make six inside the window.
    fail("peer-a", 3);
    expectRefused("peer-a");
}

TEST_F(ConnectAttemptLogTest, RecordingDropsExpiredEntriesToo) {
    fail("peer-a", 4);
    fail("peer-b", 4);
    now += kWindow + 1;
    fail("peer-c");
    EXPECT_EQ(log.size(), 1);
}

// Twenty wrong passwords spread over four IDs (anyone can register IDs) lock out those IDs at
// most, never another one.
TEST_F(ConnectAttemptLogTest, FailuresSpreadOverIdsLockOutNoOtherId) {
    const QStringList guessers{"fake-0", "fake-1", "fake-2", "fake-3"};
    for (int round = 0; round < 5; ++round) {
        for (const QString& peer : guessers) {
            failAdmitted(peer);
            now += 10 * kSecond;  // within the pace
        }
    }
    EXPECT_EQ(log.size(), 20);
    expectAllowed("fresh");
    // Each guesser still has its own sixth try; a sixth failure locks only that one.
    now += kMinute;
    failAdmitted("fake-0");
    expectRefused("fake-0");
    expectAllowed("fake-1");
    expectAllowed("fresh");
}

TEST_F(ConnectAttemptLogTest, AttemptsBeyondThePaceAreRefusedWithoutCounting) {
    for (int i = 0; i < 6; ++i) {
        expectAllowed(QStringLiteral("fake-%1").arg(i));
    }
    // The seventh check within the minute waits, whoever asks, and nothing is counted against
    // the peer that asked.
    for (int i = 0; i < 20; ++i) {
        expectRefused("honest", kPaced);
        now += kSecond;
    }
    EXPECT_EQ(log.size(), 0);
    // A minute after the first checks the pace has room again.
    now = kStart + kMinute;
    expectAllowed("honest");
    // It still has all five failures of its own to make: the refusals above did not count.
    for (int i = 0; i < 5; ++i) {
        now += 15 * kSecond;
        failAdmitted("honest");
    }
    now += 15 * kSecond;
    failAdmitted("honest");
    expectRefused("honest");
}

TEST_F(ConnectAttemptLogTest, ARightPasswordGivesItsPlaceInThePaceBack) {
    for (int i = 0; i < 20; ++i) {
        expectAllowed("returning-user");
        log.recordRightAttempt();
    }
    for (int i = 0; i < 6; ++i) {
        expectAllowed(QStringLiteral("fake-%1").arg(i));
    }
    expectRefused("returning-user", kPaced);
    // Only the places taken are given back.
    log.recordRightAttempt();
    expectAllowed("returning-user");
    expectRefused("returning-user", kPaced);
}

TEST_F(ConnectAttemptLogTest, ALockedPeerTakesNoPlaceInThePace) {
    for (int i = 0; i < 6; ++i) {
        now += 15 * kSecond;
        failAdmitted("locked");
    }
    now += kMinute;
    for (int i = 0; i < 10; ++i) {
        expectRefused("locked");
    }
    for (int i = 0; i < 6; ++i) {
        expectAllowed(QStringLiteral("peer-%1").arg(i));
    }
    expectRefused("peer-6", kPaced);
}

TEST_F(ConnectAttemptLogTest, TheHostHearsOfEachBurstOfGuessingOnce) {
    EXPECT_FALSE(log.takeGuessingWarning());
    // One device locked out by its own mistakes is no guessing.
    for (int i = 0; i < 6; ++i) {
        failAdmitted("clumsy");
    }
    expectRefused("clumsy");
    EXPECT_FALSE(log.takeGuessingWarning());

    // Past the pace: one warning, however many attempts the burst holds.
    now += kMinute;
    for (int i = 0; i < 6; ++i) {
        expectAllowed(QStringLiteral("fake-%1").arg(i));
    }
    expectRefused("fake-6", kPaced);
    EXPECT_TRUE(log.takeGuessingWarning());
    EXPECT_FALSE(log.takeGuessingWarning());
    for (int i = 0; i < 30; ++i) {
        now += 20 * kSecond;
        const auto verdict = log.admitAttempt(QStringLiteral("more-%1").arg(i));
        if (verdict.isAllow) {
            fail(QStringLiteral("more-%1").arg(i));
        }
        EXPECT_FALSE(log.takeGuessingWarning()) << i;
    }

    // Ten quiet minutes end the burst; failures from three IDs start the next one.
    now += kWindow;
    failAdmitted("next-a");
    failAdmitted("next-b");
    EXPECT_FALSE(log.takeGuessingWarning());
    failAdmitted("next-c");
    EXPECT_TRUE(log.takeGuessingWarning());
    failAdmitted("next-d");
    EXPECT_FALSE(log.takeGuessingWarning());
}

TEST_F(ConnectAttemptLogTest, ALongFloodKeepsOnlyWhatTheRulesStillCount) {
    for (int i = 0; i < 2 * 60; ++i) {
        for (int j = 0; j < 10; ++j) {
            if (log.admitAttempt(QStringLiteral("fake-%1-%2").arg(i).arg(j)).isAllow) {
                fail(QStringLiteral("fake-%1-%2").arg(i).arg(j));
            }
        }
        now += kMinute;
    }
    // Six checks a minute over the ten-minute window.
    EXPECT_LE(log.size(), 60);
}

TEST(ConnectAttemptLogSystemClock, CountsFailuresWithTheDefaultClock) {
    ConnectAttemptLog log;
    for (int i = 0; i < 6; ++i) {
        log.recordFailedAttempt("peer-a");
    }
    EXPECT_FALSE(log.admitAttempt("peer-a").isAllow);
    EXPECT_TRUE(log.admitAttempt("peer-b").isAllow);
}

}  // namespace
