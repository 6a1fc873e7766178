// Failed connection-password attempts, kept in memory for the life of the process, and the rule
// that decides whether a peer may try again. A peer that got the password wrong too often within
// the window is refused for a while; so is everyone when many failures arrive at once, because a
// peer can invent a fresh device ID for each try.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace app {

struct AttemptVerdict {
    bool isAllow = true;
    QString desc;  // why the attempt is refused; empty when allowed
};

class ConnectAttemptLog {
public:
    // How far back failures count.
    static constexpr qint64 kWindowMicros = 10LL * 60 * 1000 * 1000;
    // A peer may fail this many times within the window and still try again.
    static constexpr int kMaxFailuresPerPeer = 5;
    // This many failures within the window, from any peers, refuse every peer.
    static constexpr int kGlobalFailureLimit = 20;

    // nowMicros: microseconds since the epoch; the system clock when not given.
    explicit ConnectAttemptLog(std::function<qint64()> nowMicros = {});

    // Notes a wrong password from the peer at the current time.
    void recordFailedAttempt(const QString& peerId);

    // Whether the peer may try a password now. Ask before checking the password and record only
    // attempts that were allowed and failed: recording refused attempts would let a peer keep
    // everybody locked out for as long as it keeps knocking.
    AttemptVerdict checkAttemptAllowed(const QString& peerId);

    // Entries currently held (failures not yet dropped from the window).
    int size() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        QString tuid;
        qint64 loginTime;  // microseconds since the epoch
    };

    // Drops entries no longer later than now - window.
    void dropExpired(qint64 now);

    std::function<qint64()> nowMicros_;
    std::vector<Entry> entries_;
};

}  // namespace app
