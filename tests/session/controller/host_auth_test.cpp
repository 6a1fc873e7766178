// The host's answer to "auth" when many peers try its password: the lock per device ID, the
// pace of checks for all of them, the warning to the host's user, and the password check on a
// worker thread whose late results never act on a peer that is gone.
#include <gtest/gtest.h>

#include <QPromise>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/session/auth/ConnPwdCheck.h"
#include "app/session/auth/ConnPwdHash.h"
#include "app/session/controller/SessionNotices.h"
#include "tests/session/controller/two_device_fixture.h"
#include "tests/support/held_thread_pool.h"

namespace {

using app::Json;
using SessionController = app::SessionController;
using tmtest::waitUntil;
namespace notices = app::session_notices;

using namespace tmtest::two_devices;

const std::string kWrongPwd = "not-the-pw";
const std::string kLocked = "10分钟内连接密码输入错误超过 5 次";
const std::string kPaced = "连接尝试过于频繁，请稍后再试";
constexpr qint64 kSecondMs = 1000;
constexpr qint64 kMinuteMs = 60 * kSecondMs;

// Runs the event loop until a timer started now has fired.
bool eventLoopTurns() {
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    return waitUntil([&] { return fired; });
}

class HostAuthTest : public tmtest::TwoDeviceFixture {
protected:
    void SetUp() override {
        TwoDeviceFixture::SetUp();
        // Connected after the host's own handling: it sees each message once the host has acted.
        QObject::connect(
            host->signalling(), &app::SignallingClient::messageReceived,
            [this](const app::ReceivedMessage& message) { received.push_back(message.type); });
        tmtest::await(host->hostService().start(app::HostService::Start::Force));
    }

    // A bcrypt proof of the password at the lowest cost, so that many checks stay quick.
    static QString proofOf(const std::string& password) {
        return *app::bcryptHash(QString::fromStdString(password), app::kMinBcryptCost);
    }

    // An "auth" to the host from a device that the test plays.
    void authFrom(const std::string& peerId, const QString& proof) {
        inject(kHostId, "auth",
               Json{{"to", kHostId},
                    {"from", peerId},
                    {"cryptConnPwd", proof.toStdString()},
                    {"session_id", std::string(kHostId) + "-" + peerId}});
    }

    int receivedByHost(const QString& type) const { return int(received.count(type)); }

    int guessingWarnings() const {
        return snackCount(notices::kGuessingTitle, notices::kGuessingText);
    }

    std::vector<Json> offersTo(const char* id) { return hostFramesTo("offer", id); }

    QStringList received;
};

// The lock-out: twenty wrong passwords over four device IDs within ten minutes. Each of
// those IDs keeps its own count; the right password from any other ID still gets in.
TEST_F(HostAuthTest, WrongPasswordsOverFewIdsLockOutNoOtherId) {
    const QString wrong = proofOf(kWrongPwd);
    const std::vector<std::string> guessers{"900000001", "900000002", "900000003", "900000004"};
    for (std::size_t round = 1; round <= 5; ++round) {
        for (const std::string& guesser : guessers) {
            authFrom(guesser, wrong);
            ASSERT_TRUE(waitUntil([&] { return authFailsTo(guesser.c_str()).size() == round; }))
                << guesser << " round " << round;
            EXPECT_EQ(authFailsTo(guesser.c_str()).back()["data"]["desc"], "密码错误");
            now += 10 * kSecondMs;  // slower than the pace of checks
        }
    }
    EXPECT_EQ(host->attemptLog().size(), 20);

    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return offersTo(kCallerId).size() == 1; }));
    EXPECT_TRUE(authFailsTo(kCallerId).empty());
    EXPECT_EQ(host->peerId(), kCallerId);

    // Each guesser still has only its own limit: a sixth failure locks that one alone.
    tmtest::await(host->hangup());
    now += kMinuteMs;
    authFrom(guessers[0], wrong);
    ASSERT_TRUE(waitUntil([&] { return authFailsTo(guessers[0].c_str()).size() == 6; }));
    authFrom(guessers[0], proofOf(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return authFailsTo(guessers[0].c_str()).size() == 7; }));
    EXPECT_EQ(authFailsTo(guessers[0].c_str()).back()["data"]["desc"], kLocked);

    // Failures from four IDs look like guessing: the host's user heard of it, once.
    EXPECT_EQ(guessingWarnings(), 1);
}

// More checks than the pace allows: the extra attempt waits ("try again later") without counting
// as a failure, and once the pace has room the right password gets in.
TEST_F(HostAuthTest, AttemptsBeyondThePaceWaitAndTheHostHearsOnce) {
    const QString wrong = proofOf(kWrongPwd);
    for (int i = 0; i < 6; ++i) {
        const std::string guesser = "90000000" + std::to_string(i);
        authFrom(guesser, wrong);
        ASSERT_TRUE(waitUntil([&] { return authFailsTo(guesser.c_str()).size() == 1; }));
    }
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return authFailsTo(kCallerId).size() == 1; }));
    EXPECT_EQ(authFailsTo(kCallerId).front()["data"]["desc"], kPaced);
    ASSERT_TRUE(waitUntil(
        [&] { return snackShown(notices::kConnectFailedTitle, QString::fromStdString(kPaced)); }));
    EXPECT_EQ(host->attemptLog().size(), 6);
    EXPECT_TRUE(offersTo(kCallerId).empty());

    // More of the same burst: still refused, still not counted, no second warning.
    for (int i = 0; i < 5; ++i) {
        authFrom("900000099", wrong);
    }
    ASSERT_TRUE(waitUntil([&] { return authFailsTo("900000099").size() == 5; }));
    EXPECT_EQ(authFailsTo("900000099").back()["data"]["desc"], kPaced);
    EXPECT_EQ(host->attemptLog().size(), 6);
    EXPECT_EQ(guessingWarnings(), 1);

    now += kMinuteMs;
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return offersTo(kCallerId).size() == 1; }));
    EXPECT_EQ(host->peerId(), kCallerId);
}

// A user who connects again and again with the right password never meets the pace.
TEST_F(HostAuthTest, RightPasswordsUseNoPlaceInThePace) {
    for (std::size_t session = 1; session <= 8; ++session) {
        connect(QString::fromLatin1(kHostPwd));
        ASSERT_TRUE(waitUntil([&] { return offersTo(kCallerId).size() == session; })) << session;
    }
    EXPECT_TRUE(authFailsTo(kCallerId).empty());
    // The pace's six places are all free for whoever comes next.
    const QString wrong = proofOf(kWrongPwd);
    for (int i = 0; i < 6; ++i) {
        const std::string guesser = "90000000" + std::to_string(i);
        authFrom(guesser, wrong);
        ASSERT_TRUE(waitUntil([&] { return authFailsTo(guesser.c_str()).size() == 1; }));
        EXPECT_EQ(authFailsTo(guesser.c_str()).front()["data"]["desc"], "密码错误");
    }
}

// The host's checks run on a pool the test holds, so each check is known to be waiting.
class HostAuthOnHeldWorkerTest : public HostAuthTest {
protected:
    HostAuthOnHeldWorkerTest() {
        adjustHost = [this](SessionController::Dependencies& dependencies) {
            dependencies.checkConnPwd = [this](QString pwd, QString hash) {
                return checker.check(std::move(pwd), std::move(hash));
            };
        };
    }

    tmtest::HeldThreadPool held;
    app::ConnPwdChecker checker{held.pool()};
};

TEST_F(HostAuthOnHeldWorkerTest, TheWindowKeepsWorkingWhileAPasswordIsChecked) {
    authFrom("900000001", proofOf(kWrongPwd));
    ASSERT_TRUE(waitUntil([&] { return receivedByHost("auth") == 1; }));
    // The auth has been read and its check waits for the worker: the event loop goes on, and
    // nothing was decided yet.
    ASSERT_TRUE(eventLoopTurns());
    EXPECT_EQ(host->attemptLog().size(), 0);
    EXPECT_TRUE(authFailsTo("900000001").empty());

    held.release();
    ASSERT_TRUE(waitUntil([&] { return authFailsTo("900000001").size() == 1; }));
    EXPECT_EQ(authFailsTo("900000001").front()["data"]["desc"], "密码错误");
    EXPECT_EQ(host->attemptLog().size(), 1);
}

// A peer that hangs up, or leaves the signalling server, while its password is checked gets no
// session from the late result; the next attempt is served as usual.
class HostAuthLateResultTest : public HostAuthOnHeldWorkerTest {
protected:
    void expectLateResultDropped(const std::function<void()>& peerGoes) {
        connect(QString::fromLatin1(kHostPwd));
        ASSERT_TRUE(waitUntil([&] { return receivedByHost("auth") == 1; }));
        peerGoes();
        held.drain();
        ASSERT_TRUE(eventLoopTurns());  // the check's result has been handed back by now
        EXPECT_TRUE(host->peerId().isEmpty());
        EXPECT_TRUE(host->sessions().empty());
        EXPECT_FALSE(host->peerConnection());

        // The next attempt gets the one session and the one offer.
        connect(QString::fromLatin1(kHostPwd));
        ASSERT_TRUE(waitUntil([&] { return offersTo(kCallerId).size() == 1; }));
        ASSERT_TRUE(eventLoopTurns());
        EXPECT_EQ(offersTo(kCallerId).size(), 1u);
        EXPECT_EQ(host->peerId(), kCallerId);
    }
};

TEST_F(HostAuthLateResultTest, AfterTheCallerHungUp) {
    expectLateResultDropped([&] {
        caller->hangup();
        ASSERT_TRUE(waitUntil([&] { return receivedByHost("bye") == 1; }));
    });
}

TEST_F(HostAuthLateResultTest, AfterTheCallerLeftTheServer) {
    expectLateResultDropped([&] {
        inject(kHostId, "leave", Json(kCallerId));
        ASSERT_TRUE(waitUntil([&] { return receivedByHost("leave") == 1; }));
    });
}

TEST_F(HostAuthLateResultTest, AfterTheHostControllerIsGone) {
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return receivedByHost("auth") == 1; }));
    host.reset();
    held.drain();
    ASSERT_TRUE(eventLoopTurns());
    EXPECT_TRUE(offersTo(kCallerId).empty());
    EXPECT_TRUE(authFailsTo(kCallerId).empty());
}

// Checks that the test answers by hand, in the order and at the moment it chooses.
class HostAuthWithHeldChecksTest : public HostAuthTest {
protected:
    struct HeldCheck {
        QString pwd;
        QString hash;
        std::shared_ptr<QPromise<bool>> promise;
    };

    HostAuthWithHeldChecksTest() {
        adjustHost = [this](SessionController::Dependencies& dependencies) {
            dependencies.checkConnPwd = [this](QString pwd, QString hash) {
                auto promise = std::make_shared<QPromise<bool>>();
                promise->start();
                checks.push_back({std::move(pwd), std::move(hash), promise});
                return promise->future();
            };
        };
    }

    void answer(std::size_t index) {
        HeldCheck& check = checks.at(index);
        check.promise->addResult(app::verifyConnPwd(check.pwd, check.hash));
        check.promise->finish();
    }

    std::vector<HeldCheck> checks;
};

// The host takes one session at a time: of two peers whose right passwords are accepted at the
// same moment, one is bound and the other is told to try again later.
TEST_F(HostAuthWithHeldChecksTest, TwoAcceptedPeersAtOnceGetOneSession) {
    const char* other = "900000001";
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return checks.size() == 1; }));
    authFrom(other, proofOf(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return checks.size() == 2; }));
    answer(0);
    answer(1);

    ASSERT_TRUE(waitUntil([&] { return authFailsTo(other).size() == 1; }));
    EXPECT_EQ(authFailsTo(other).front()["data"]["desc"], notices::kHostBusy.toStdString());
    ASSERT_TRUE(waitUntil([&] { return offersTo(kCallerId).size() == 1; }));
    ASSERT_TRUE(eventLoopTurns());
    EXPECT_TRUE(offersTo(other).empty());
    EXPECT_EQ(host->peerId(), kCallerId);
    EXPECT_EQ(host->sessions().size(), 1u);
    // A busy host counts no failure.
    EXPECT_EQ(host->attemptLog().size(), 0);
}

// A newer auth of the same peer replaces the one still being checked: only the newer result
// acts. A wrong older proof still counts as the guess it was.
TEST_F(HostAuthWithHeldChecksTest, ANewerAuthOfThePeerReplacesTheOneBeingChecked) {
    const char* peer = "900000001";
    authFrom(peer, proofOf(kWrongPwd));
    authFrom(peer, proofOf(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return checks.size() == 2; }));
    // The older result comes first: counted, but not answered, and the newer one still acts.
    answer(0);
    ASSERT_TRUE(waitUntil([&] { return host->attemptLog().size() == 1; }));
    answer(1);
    ASSERT_TRUE(waitUntil([&] { return offersTo(peer).size() == 1; }));
    ASSERT_TRUE(eventLoopTurns());
    EXPECT_TRUE(authFailsTo(peer).empty());
    EXPECT_EQ(host->peerId(), QString::fromLatin1(peer));
}

// A proof checked against a password that was replaced meanwhile proves nothing.
TEST_F(HostAuthWithHeldChecksTest, APasswordChangedDuringTheCheckRefusesTheOldOne) {
    connect(QString::fromLatin1(kHostPwd));
    ASSERT_TRUE(waitUntil([&] { return checks.size() == 1; }));
    host->setConnPwd(QStringLiteral("renewed-pw"));
    answer(0);
    ASSERT_TRUE(waitUntil([&] { return authFailsTo(kCallerId).size() == 1; }));
    EXPECT_EQ(authFailsTo(kCallerId).front()["data"]["desc"], "密码错误");
    EXPECT_TRUE(offersTo(kCallerId).empty());
    EXPECT_EQ(host->attemptLog().size(), 1);
}

}  // namespace
