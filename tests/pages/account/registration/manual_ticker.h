// A PeriodicTicker that the test fires by hand, one "second" per fire(). Its state lives in a
// shared record so the test can still look at it after the controller (its owner) is gone.
#pragma once

#include <functional>
#include <memory>

#include "app/pages/account/registration/PeriodicTicker.h"

namespace tmtest {

struct TickerRecord {
    bool alive = true;
    bool active = false;
    int starts = 0;
    std::chrono::milliseconds interval{0};
    std::function<void()> onTick;

    // One period passes: the callback runs when the ticker is running.
    void fire() {
        if (alive && active && onTick) {
            const auto tick = onTick;
            tick();
        }
    }
};

class ManualTicker : public app::PeriodicTicker {
public:
    explicit ManualTicker(std::shared_ptr<TickerRecord> record) : record_(std::move(record)) {}
    ~ManualTicker() override {
        record_->alive = false;
        record_->active = false;
        record_->onTick = nullptr;
    }

    void start(std::chrono::milliseconds interval, std::function<void()> onTick) override {
        record_->active = true;
        ++record_->starts;
        record_->interval = interval;
        record_->onTick = std::move(onTick);
    }
    void stop() override { record_->active = false; }
    bool isActive() const override { return record_->active; }

private:
    std::shared_ptr<TickerRecord> record_;
};

}  // namespace tmtest
