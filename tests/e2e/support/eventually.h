// Polls a condition of the outside world (a server hook, a file) until it holds or time is up.
#pragma once

#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace e2e {

inline bool eventually(const std::function<bool()>& done, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (done()) {
            return true;
        }
        QThread::msleep(200);
    }
    return done();
}

}  // namespace e2e
