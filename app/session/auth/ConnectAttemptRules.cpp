/*
 * Decides by counting: entries later than now minus a window are counted and the count is compared
 * with a limit. Nothing is stored between calls, so the order of the entries does not matter and
 * expired ones may still be in the list.
 */
#include "app/session/auth/ConnectAttemptRules.h"

#include <QSet>
#include <algorithm>

namespace app::attempt_rules {

namespace {

// Failures count while they are later than now minus the window.
bool isRecent(const FailedAttempt& failure, qint64 nowMicros) {
    return failure.atMicros > nowMicros - kFailureWindowMicros;
}

}  // namespace

int recentFailuresOf(const std::vector<FailedAttempt>& failures, const QString& peerId,
                     qint64 nowMicros) {
    return static_cast<int>(std::count_if(failures.begin(), failures.end(), [&](const auto& f) {
        return f.peerId == peerId && isRecent(f, nowMicros);
    }));
}

bool peerMayTry(const std::vector<FailedAttempt>& failures, const QString& peerId,
                qint64 nowMicros) {
    // The limit itself still passes: five recent failures let the peer try, the sixth locks it
    // until enough have aged out.
    return recentFailuresOf(failures, peerId, nowMicros) <= kMaxFailuresPerPeer;
}

bool paceAllowsCheck(const std::vector<qint64>& checkTimesMicros, qint64 nowMicros) {
    const auto inPace =
        std::count_if(checkTimesMicros.begin(), checkTimesMicros.end(),
                      [&](qint64 at) { return at > nowMicros - kPaceWindowMicros; });
    // Strict, because the check being asked about is not in the list yet: five earlier ones leave
    // room for a sixth, six leave none.
    return inPace < kChecksPerPace;
}

int recentFailingPeers(const std::vector<FailedAttempt>& failures, qint64 nowMicros) {
    // A set, so repeated failures of one ID count once: A, A, B gives 2.
    QSet<QString> peers;
    for (const FailedAttempt& failure : failures) {
        if (isRecent(failure, nowMicros)) {
            peers.insert(failure.peerId);
        }
    }
    return static_cast<int>(peers.size());
}

bool failuresLookLikeGuessing(const std::vector<FailedAttempt>& failures, qint64 nowMicros) {
    return recentFailingPeers(failures, nowMicros) >= kGuessingPeerCount;
}

bool beginsNewBurst(std::optional<qint64> lastSignMicros, qint64 nowMicros) {
    // With no earlier sign a burst always begins; a sign exactly the quiet time after the last one
    // begins a new burst too.
    return !lastSignMicros || nowMicros - *lastSignMicros >= kBurstQuietMicros;
}

}  // namespace app::attempt_rules
