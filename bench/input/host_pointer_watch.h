// Watches the pointer of an X display on a connection of its own: an invisible input-only window
// over the whole screen, above every other window, takes the pointer's motion and button events,
// so the moment the pointer reaches a point is seen as the event arrives rather than by polling.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/input/click_reading.h"

namespace bench {

class HostPointerWatch {
public:
    // display: ":N".
    explicit HostPointerWatch(const std::string& display);
    ~HostPointerWatch();
    HostPointerWatch(const HostPointerWatch&) = delete;
    HostPointerWatch& operator=(const HostPointerWatch&) = delete;

    // False when the display could not be opened or the window not mapped.
    bool ok() const;
    const std::string& error() const { return error_; }

    // Drops the motion events received so far (left over from earlier moves).
    void discardEvents();
    // The moment (CLOCK_MONOTONIC, ms) a motion event with the pointer at (x, y) arrived, or
    // nothing when none arrived before deadlineMs (CLOCK_MONOTONIC, ms).
    std::optional<double> waitForPointerAt(int x, int y, double deadlineMs);
    // The button presses and releases that arrive until deadlineMs (CLOCK_MONOTONIC, ms).
    std::vector<ButtonEvent> buttonEventsUntil(double deadlineMs);
    // Where the pointer is now (a round trip): for saying where it went instead.
    std::optional<std::pair<int, int>> pointer();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::string error_;
};

// CLOCK_MONOTONIC in milliseconds: the clock both sides of a measurement are read from.
double monotonicMs();

}  // namespace bench
