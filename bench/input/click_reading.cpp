/*
 * Reduces button events, taken in the order given, to counts and one interval, which the
 * double-click check and the printed description then read.
 */
#include "bench/input/click_reading.h"

namespace bench {

namespace {

constexpr unsigned int kPrimaryButton = 1;

}  // namespace

ClickReading readClicks(const std::vector<ButtonEvent>& events) {
    ClickReading reading;
    std::optional<unsigned long> firstPressAt;
    for (const ButtonEvent& event : events) {
        if (event.button != kPrimaryButton) {
            // Only the press counts, so a full click of another button adds one, not two.
            reading.otherButtons += event.pressed ? 1 : 0;
            continue;
        }
        if (!event.pressed) {
            ++reading.primaryReleases;
            continue;
        }
        ++reading.primaryPresses;
        // Presses at 1000 and 1120 give 120. A third press leaves the interval alone but raises
        // the count, which is enough to fail isOneDoubleClick().
        if (reading.primaryPresses == 1) {
            firstPressAt = event.serverTimeMs;
        } else if (reading.primaryPresses == 2 && firstPressAt) {
            reading.secondPressAfterMs = event.serverTimeMs - *firstPressAt;
        }
    }
    return reading;
}

// The limit is inclusive: at 400, a gap of 400 passes and 401 does not. The optional is tested
// before it is read.
bool ClickReading::isOneDoubleClick(unsigned long intervalMs) const {
    return primaryPresses == 2 && primaryReleases == 2 && otherButtons == 0 && secondPressAfterMs &&
           *secondPressAfterMs <= intervalMs;
}

std::string ClickReading::describe() const {
    std::string text = std::to_string(primaryPresses) + " presses and " +
                       std::to_string(primaryReleases) + " releases of button 1, " +
                       std::to_string(otherButtons) + " of other buttons";
    if (secondPressAfterMs) {
        text += ", second press after " + std::to_string(*secondPressAfterMs) + " ms";
    }
    return text;
}

}  // namespace bench
