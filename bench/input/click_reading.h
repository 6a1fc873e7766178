// What a run of button events on the host amounts to: the input bench clicks twice on the
// controller and checks that the host got one double click, not more clicks and not other buttons.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct ButtonEvent {
    bool pressed = false;
    unsigned int button = 0;
    unsigned long serverTimeMs = 0;  // the X server's timestamp
};

struct ClickReading {
    int primaryPresses = 0;
    int primaryReleases = 0;
    int otherButtons = 0;  // presses of any other button
    // From the first primary press to the second, when there are two.
    std::optional<unsigned long> secondPressAfterMs;

    // Exactly two primary clicks, the second within the double-click interval, nothing else.
    bool isOneDoubleClick(unsigned long intervalMs) const;
    std::string describe() const;
};

ClickReading readClicks(const std::vector<ButtonEvent>& events);

}  // namespace bench
