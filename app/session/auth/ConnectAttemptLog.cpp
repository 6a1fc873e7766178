#include "app/session/auth/ConnectAttemptLog.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace app {

namespace {

qint64 systemNowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString tooManyFailuresText() {
    return QStringLiteral("10分钟内连接密码输入错误超过 5 次");
}

}  // namespace

ConnectAttemptLog::ConnectAttemptLog(std::function<qint64()> nowMicros)
    : nowMicros_(nowMicros ? std::move(nowMicros) : std::function<qint64()>(systemNowMicros)) {}

void ConnectAttemptLog::recordFailedAttempt(const QString& peerId) {
    const qint64 now = nowMicros_();
    dropExpired(now);
    entries_.push_back(Entry{peerId, now});
}

AttemptVerdict ConnectAttemptLog::checkAttemptAllowed(const QString& peerId) {
    dropExpired(nowMicros_());
    // Every entry left lies inside the window.
    if (entries_.size() >= static_cast<size_t>(kGlobalFailureLimit)) {
        return {false, tooManyFailuresText()};
    }
    const auto peerFailures = std::count_if(entries_.begin(), entries_.end(),
                                            [&](const Entry& e) { return e.tuid == peerId; });
    if (peerFailures > kMaxFailuresPerPeer) {
        return {false, tooManyFailuresText()};
    }
    return {true, QString()};
}

void ConnectAttemptLog::dropExpired(qint64 now) {
    const qint64 oldestKept = now - kWindowMicros;
    std::erase_if(entries_, [&](const Entry& e) { return e.loginTime <= oldestKept; });
}

}  // namespace app
