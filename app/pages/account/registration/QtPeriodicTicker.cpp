#include "app/pages/account/registration/QtPeriodicTicker.h"

namespace app {

QtPeriodicTicker::QtPeriodicTicker() {
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // A copy: the callback may restart the ticker and so replace onTick_ while it runs.
        const std::function<void()> onTick = onTick_;
        if (onTick) {
            onTick();
        }
    });
}

void QtPeriodicTicker::start(std::chrono::milliseconds interval, std::function<void()> onTick) {
    onTick_ = std::move(onTick);
    timer_.start(interval);
}

void QtPeriodicTicker::stop() {
    timer_.stop();
}

}  // namespace app
