/*
 * Runs the attempt rules as plain functions over hand-made lists: the lock on a peer after its own
 * failures, the pace of checks, the sign of guessing from several IDs, and the start of a new
 * burst. Each rule takes its records and the current time as arguments, so a fixed kNow replaces
 * the clock and window edges can be hit to the microsecond. Each test walks a table of named
 * cases, and failuresOf and joined build the failure lists for two of them. A case's name goes
 * into the trace, so a failed check tells which row it came from.
 */
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "app/session/auth/ConnectAttemptRules.h"

namespace {

using app::FailedAttempt;
namespace rules = app::attempt_rules;

constexpr qint64 kNow = 1'700'000'000'000'000;
constexpr qint64 kSecond = 1'000'000;
constexpr qint64 kMinute = 60 * kSecond;

// n failures of a peer, one a second, the last one `ageMicros` before kNow.
std::vector<FailedAttempt> failuresOf(const QString& peer, int n, qint64 ageMicros = 0) {
    // The list runs oldest first: n = 3 with age 0 gives kNow - 2 s, kNow - 1 s and kNow. Six
    // failures therefore span only five seconds, so an age of the window plus one microsecond puts
    // all of them outside it.
    std::vector<FailedAttempt> failures;
    for (int i = n - 1; i >= 0; --i) {
        failures.push_back({peer, kNow - ageMicros - i * kSecond});
    }
    return failures;
}

// Parts are appended as given and not sorted by time. Joining five failures of "a" with six of "b"
// makes the times jump back from kNow to kNow - 5 s, so the rules must count correctly on a list
// that isn't in time order.
std::vector<FailedAttempt> joined(std::vector<std::vector<FailedAttempt>> parts) {
    std::vector<FailedAttempt> all;
    for (auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(ConnectAttemptRules, APeerIsLockedOnlyByItsOwnRecentFailures) {
    struct Case {
        const char* name;
        std::vector<FailedAttempt> failures;
        int expectedCount;
        bool mayTry;
    };
    // The limit lies between five and six: five counted failures still permit a try, six do not.
    // At the window's edge, a failure aged exactly kFailureWindowMicros drops out, so that one
    // plus five recent ones count as 5; one microsecond younger, it makes 6 and locks the peer.
    const std::vector<Case> cases{
        {"no failures", {}, 0, true},
        {"five of its own", failuresOf("a", 5), 5, true},
        {"six of its own", failuresOf("a", 6), 6, false},
        // However many failures other IDs pile up, they never lock this one.
        {"five own, many others",
         joined({failuresOf("a", 5), failuresOf("b", 6), failuresOf("c", 6), failuresOf("d", 6),
                 failuresOf("e", 6)}),
         5, true},
        {"none own, twenty others",
         joined({failuresOf("b", 5), failuresOf("c", 5), failuresOf("d", 5), failuresOf("e", 5)}),
         0, true},
        // A failure counts while it is later than now minus ten minutes.
        {"six, the oldest exactly ten minutes old",
         joined({failuresOf("a", 1, rules::kFailureWindowMicros), failuresOf("a", 5)}), 5, true},
        {"six, the oldest just inside the window",
         joined({failuresOf("a", 1, rules::kFailureWindowMicros - 1), failuresOf("a", 5)}), 6,
         false},
        {"six, all older than the window", failuresOf("a", 6, rules::kFailureWindowMicros + 1), 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules::recentFailuresOf(c.failures, "a", kNow), c.expectedCount);
        EXPECT_EQ(rules::peerMayTry(c.failures, "a", kNow), c.mayTry);
    }
}

TEST(ConnectAttemptRules, ThePaceAllowsSixChecksInAnyMinute) {
    EXPECT_EQ(rules::kChecksPerPace, 6);
    EXPECT_EQ(rules::kPaceWindowMicros, kMinute);
    struct Case {
        const char* name;
        std::vector<qint64> checks;
        bool allowed;
    };
    // What matters is how many checks fall inside the minute, not the list's length: thirty
    // expired entries leave the pace open. Six entries with one exactly a minute old count as
    // five, so one more check fits.
    const std::vector<Case> cases{
        {"none yet", {}, true},
        {"five just now", std::vector<qint64>(5, kNow), true},
        {"six just now", std::vector<qint64>(6, kNow), false},
        {"six, spread over the last minute",
         {kNow - 59 * kSecond, kNow - 50 * kSecond, kNow - 40 * kSecond, kNow - 30 * kSecond,
          kNow - 20 * kSecond, kNow},
         false},
        {"six, the oldest exactly a minute ago",
         {kNow - kMinute, kNow, kNow, kNow, kNow, kNow},
         true},
        {"thirty older than a minute", std::vector<qint64>(30, kNow - kMinute - 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules::paceAllowsCheck(c.checks, kNow), c.allowed);
    }
}

TEST(ConnectAttemptRules, FailuresFromThreeIdsLookLikeGuessing) {
    struct Case {
        const char* name;
        std::vector<FailedAttempt> failures;
        int peers;
        bool guessing;
    };
    // Distinct IDs are counted, not failures: ten failures from two IDs stay below the sign, while
    // three single failures from three IDs reach it. An expired failure takes its ID out of the
    // count, which turns three into two.
    const std::vector<Case> cases{
        {"nothing", {}, 0, false},
        // One person with one or two devices mistyping is not guessing.
        {"one ID locked out", failuresOf("a", 6), 1, false},
        {"two IDs", joined({failuresOf("a", 5), failuresOf("b", 5)}), 2, false},
        {"three IDs, one failure each",
         joined({failuresOf("a", 1), failuresOf("b", 1), failuresOf("c", 1)}), 3, true},
        {"three IDs, one of them out of the window",
         joined({failuresOf("a", 1, rules::kFailureWindowMicros), failuresOf("b", 1),
                 failuresOf("c", 1)}),
         2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules::recentFailingPeers(c.failures, kNow), c.peers);
        EXPECT_EQ(rules::failuresLookLikeGuessing(c.failures, kNow), c.guessing);
    }
}

TEST(ConnectAttemptRules, ABurstEndsAfterTenQuietMinutes) {
    struct Case {
        const char* name;
        std::optional<qint64> lastSign;
        bool newBurst;
    };
    // The quiet time is complete at exactly kBurstQuietMicros; one microsecond less still belongs
    // to the running burst. With no earlier sign at all, the first one opens a burst.
    const std::vector<Case> cases{
        {"first sign ever", std::nullopt, true},
        {"a sign just before", kNow - kSecond, false},
        {"a sign almost ten minutes ago", kNow - rules::kBurstQuietMicros + 1, false},
        {"a sign ten minutes ago", kNow - rules::kBurstQuietMicros, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules::beginsNewBurst(c.lastSign, kNow), c.newBurst);
    }
}

}  // namespace
