// The rules a host applies before it checks a peer's password proof. All pure: the log of what
// happened and the time come in, a decision goes out, so each rule can be tried with any clock.
//
// Two guards with different jobs:
// - per peer ID, a lock: a device that got the password wrong too often waits. Only its own
//   failures count, so one careless or hostile device never locks out another.
// - for all peers together, a pace: a bounded number of password checks per minute. Device IDs
//   cost nothing to make, so the per-ID lock alone would let many IDs guess side by side; the
//   pace slows such guessing down without locking anyone out: an attempt beyond it is answered
//   "try again later" and is not a failure, and the next free place serves whoever asks. A check
//   that finds the right password gives its place back, so only guesses use the pace up.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace app {

// A wrong password proof from a peer.
struct FailedAttempt {
    QString peerId;
    qint64 atMicros = 0;  // microseconds since the epoch
};

namespace attempt_rules {

// How far back a peer's failures count.
inline constexpr qint64 kFailureWindowMicros = 10LL * 60 * 1000 * 1000;
// A peer may fail this many times within the window and still try again.
inline constexpr int kMaxFailuresPerPeer = 5;

// The pace of password checks, all peers together: at most kChecksPerPace checks within any
// kPaceWindowMicros. Six a minute is more than a person typing a password (and waiting for the
// answer) ever needs, and a device that mistypes that often is stopped by its own lock first.
// For a guesser it means at most 360 tries an hour from any number of IDs: an exhaustive search of
// a 3-digit password takes close to three hours instead of seconds, of 6 digits about 4 months.
inline constexpr qint64 kPaceWindowMicros = 60LL * 1000 * 1000;
inline constexpr int kChecksPerPace = 6;

// Failures from this many peer IDs within the failure window look like someone guessing: one
// user with one device never makes them.
inline constexpr int kGuessingPeerCount = 3;
// Signs of guessing closer together than this belong to one burst; the host's user hears of a
// burst once.
inline constexpr qint64 kBurstQuietMicros = kFailureWindowMicros;

// The peer's failures later than now minus the failure window.
int recentFailuresOf(const std::vector<FailedAttempt>& failures, const QString& peerId,
                     qint64 nowMicros);

// Whether the peer's own recent failures still let it try (kMaxFailuresPerPeer or fewer).
bool peerMayTry(const std::vector<FailedAttempt>& failures, const QString& peerId,
                qint64 nowMicros);

// Whether one more check fits the pace, given the times of the checks made so far.
bool paceAllowsCheck(const std::vector<qint64>& checkTimesMicros, qint64 nowMicros);

// How many different peer IDs failed within the failure window.
int recentFailingPeers(const std::vector<FailedAttempt>& failures, qint64 nowMicros);

// Whether the recent failures look like guessing spread over many IDs.
bool failuresLookLikeGuessing(const std::vector<FailedAttempt>& failures, qint64 nowMicros);

// Whether a sign of guessing at nowMicros begins a new burst, given the last earlier sign.
bool beginsNewBurst(std::optional<qint64> lastSignMicros, qint64 nowMicros);

}  // namespace attempt_rules
}  // namespace app
