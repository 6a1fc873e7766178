/*
 * Keeps two time-stamped lists, failures and check times, and has the rule functions judge them
 * against one clock reading per call. A caller goes through admitAttempt, runs the check if
 * allowed, then reports a wrong or a right password. Attempts beyond the pace and failures spread
 * over many IDs both end in noteSignOfGuessing, which raises the flag that takeGuessingWarning
 * hands out and clears.
 */
#include "app/session/auth/ConnectAttemptLog.h"

#include <chrono>
#include <utility>

namespace app {

namespace rules = attempt_rules;

namespace {

qint64 systemNowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

const QString ConnectAttemptLog::kPeerLockedText =
    QStringLiteral("10分钟内连接密码输入错误超过 5 次");
const QString ConnectAttemptLog::kPacedText = QStringLiteral("连接尝试过于频繁，请稍后再试");

ConnectAttemptLog::ConnectAttemptLog(std::function<qint64()> nowMicros)
    : nowMicros_(nowMicros ? std::move(nowMicros) : std::function<qint64()>(systemNowMicros)) {}

AttemptVerdict ConnectAttemptLog::admitAttempt(const QString& peerId) {
    const qint64 now = nowMicros_();
    dropExpired(now);
    if (!rules::peerMayTry(failures_, peerId, now)) {
        return {false, kPeerLockedText};
    }
    if (!rules::paceAllowsCheck(checkTimes_, now)) {
        noteSignOfGuessing(now);
        return {false, kPacedText};
    }
    // The place is taken before the result is known, so a check still running already counts
    // against the pace.
    checkTimes_.push_back(now);
    return {true, QString()};
}

void ConnectAttemptLog::recordFailedAttempt(const QString& peerId) {
    const qint64 now = nowMicros_();
    dropExpired(now);
    failures_.push_back(FailedAttempt{peerId, now});
    if (rules::failuresLookLikeGuessing(failures_, now)) {
        noteSignOfGuessing(now);
    }
}

void ConnectAttemptLog::recordRightAttempt() {
    // Every place counts alike, so the newest one stands for this attempt's.
    if (!checkTimes_.empty()) {
        checkTimes_.pop_back();
    }
}

bool ConnectAttemptLog::takeGuessingWarning() {
    return std::exchange(warningDue_, false);
}

void ConnectAttemptLog::noteSignOfGuessing(qint64 now) {
    if (rules::beginsNewBurst(lastSignOfGuessing_, now)) {
        warningDue_ = true;
    }
    // Moved on by every sign, also within a burst, so the quiet time runs from the latest one:
    // signs at minutes 0, 8 and 16 form a single burst.
    lastSignOfGuessing_ = now;
}

void ConnectAttemptLog::dropExpired(qint64 now) {
    // Kept only while a rule can still count them, so a long flood cannot grow the log.
    std::erase_if(failures_, [&](const FailedAttempt& f) {
        // The exact opposite of the rules' own test: a failure precisely ten minutes old no longer
        // counts there and is dropped here.
        return f.atMicros <= now - rules::kFailureWindowMicros;
    });
    std::erase_if(checkTimes_, [&](qint64 at) { return at <= now - rules::kPaceWindowMicros; });
}

}  // namespace app
