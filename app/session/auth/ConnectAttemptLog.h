// What a host remembers about password attempts for the life of the process: the failures per
// peer, the times of recent password checks (for the pace) and whether its user has been told
// about the current burst of guessing. The decisions themselves are the rules in
// ConnectAttemptRules.h.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

#include "app/session/auth/ConnectAttemptRules.h"

namespace app {

struct AttemptVerdict {
    bool isAllow = true;
    QString desc;  // why the attempt is refused; empty when allowed
};

class ConnectAttemptLog {
public:
    // The refusal of a peer locked by its own failures.
    static const QString kPeerLockedText;
    // The refusal of an attempt beyond the pace.
    static const QString kPacedText;

    // nowMicros: microseconds since the epoch; the system clock when not given.
    explicit ConnectAttemptLog(std::function<qint64()> nowMicros = {});

    // Whether the peer may have its password proof checked now. A peer locked by its own
    // failures is refused first; then an attempt beyond the pace is refused, without counting as a
    // failure (a refused attempt proved nothing, and counting it would let a flood of them lock the
    // peer). An allowed attempt takes one place in the pace: ask only right before checking.
    AttemptVerdict admitAttempt(const QString& peerId);

    // Notes a wrong password from the peer at the current time.
    void recordFailedAttempt(const QString& peerId);
    // Notes a right password: its check gives back its place in the pace. The pace is there to
    // slow guessing down; a user who connects again and again is not guessing.
    void recordRightAttempt();

    // True once for each burst of guessing (attempts beyond the pace, or failures from many IDs):
    // the moment to tell the host's user. Asking again in the same burst answers false.
    bool takeGuessingWarning();

    // Failures currently held (those not yet dropped from the window).
    int size() const { return static_cast<int>(failures_.size()); }

private:
    // A sign of guessing at now: starts a burst (and a warning) unless one is running.
    void noteSignOfGuessing(qint64 now);
    void dropExpired(qint64 now);

    std::function<qint64()> nowMicros_;
    std::vector<FailedAttempt> failures_;
    std::vector<qint64> checkTimes_;
    std::optional<qint64> lastSignOfGuessing_;
    bool warningDue_ = false;
};

}  // namespace app
