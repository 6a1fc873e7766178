// A repeating timer behind an interface, so that a countdown can be driven by a test without
// waiting for real seconds.
#pragma once

#include <chrono>
#include <functional>

namespace app {

class PeriodicTicker {
public:
    virtual ~PeriodicTicker() = default;

    // Calls onTick every interval from now on until stop(); starting a running ticker restarts
    // it with the new callback. The first call comes one interval after the start.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

}  // namespace app
