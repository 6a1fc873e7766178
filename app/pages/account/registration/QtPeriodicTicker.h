// The app's PeriodicTicker: a QTimer on the thread that owns it. Destroying it stops it, so the
// owner of the ticker can let its callback refer to itself.
#pragma once

#include <QTimer>

#include "app/pages/account/registration/PeriodicTicker.h"

namespace app {

class QtPeriodicTicker : public PeriodicTicker {
public:
    QtPeriodicTicker();

    void start(std::chrono::milliseconds interval, std::function<void()> onTick) override;
    void stop() override;
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> onTick_;
};

}  // namespace app
