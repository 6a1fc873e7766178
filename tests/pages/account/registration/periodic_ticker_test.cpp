// The app's real ticker: it repeats until stopped, a restart takes the new callback, and it dies
// quietly with its owner.
#include <gtest/gtest.h>

#include "app/pages/account/registration/QtPeriodicTicker.h"
#include "tests/support/qt_wait.h"

namespace {

using namespace std::chrono_literals;

TEST(QtPeriodicTicker, RepeatsUntilStoppedAndRestartsWithTheNewCallback) {
    app::QtPeriodicTicker ticker;
    EXPECT_FALSE(ticker.isActive());
    int first = 0;
    int second = 0;
    ticker.start(1ms, [&] { ++first; });
    EXPECT_TRUE(ticker.isActive());
    ASSERT_TRUE(tmtest::waitUntil([&] { return first >= 3; }));

    // A restart from inside the callback, as the countdown does when it goes idle and starts again.
    ticker.start(1ms, [&] {
        ++second;
        if (second == 2) {
            ticker.stop();
        }
    });
    const int firstAtRestart = first;
    ASSERT_TRUE(tmtest::waitUntil([&] { return !ticker.isActive(); }));
    EXPECT_EQ(second, 2);
    EXPECT_EQ(first, firstAtRestart);
}

TEST(QtPeriodicTicker, DestroyedWhileRunningNeverCallsBack) {
    int ticks = 0;
    {
        app::QtPeriodicTicker ticker;
        ticker.start(1ms, [&] { ++ticks; });
    }
    // Long enough for many periods of the ticker that is gone.
    bool later = false;
    QTimer::singleShot(20, [&] { later = true; });
    ASSERT_TRUE(tmtest::waitUntil([&] { return later; }));
    EXPECT_EQ(ticks, 0);
}

}  // namespace
