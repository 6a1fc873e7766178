// The navigation commands for an Android host (back, home, recent apps). They are menu actions,
// so they go out in observer mode too.
#pragma once

#include <functional>

#include "app/core/prefs/PrefsHelper.h"

namespace app {

class AndroidNavigationSender {
public:
    using Sink = std::function<void(const Json&)>;
    // Runs the task once after the delay, on the UI event loop (a QTimer in the app, driven by
    // hand in tests).
    using Scheduler = std::function<void(int delayMs, std::function<void()> task)>;

    // The host needs this gap between the two halves of "recent apps" to tell it from "home".
    static constexpr int kRecentsGapMs = 500;

    AndroidNavigationSender(Sink sink, Scheduler scheduler);

    void sendBack();
    void sendHome();
    void sendRecents();

private:
    void send(int mask) const;

    Sink sink_;
    Scheduler scheduler_;
};

}  // namespace app
