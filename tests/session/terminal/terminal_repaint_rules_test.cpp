// When new terminal content is drawn: at once after a quiet spell, spaced out while it streams.
#include <gtest/gtest.h>

#include "app/session/terminal/TerminalRepaintRules.h"

namespace {

TEST(TerminalRepaintRulesTest, NewContentWaitsOnlyForTheRestOfTheInterval) {
    struct Case {
        const char* name;
        qint64 sinceLastMs;
        int minIntervalMs;
        int delayMs;
    };
    // The delay is the interval less the time gone, and never below zero: 40 - 25 leaves 15, while
    // 500 leaves 0. The -1 for "never drawn" needs its own case, as the subtraction would give 41.
    const std::vector<Case> cases{
        {"never drawn: at once", -1, 40, 0},
        {"a quiet spell (a typed key's echo): at once", 500, 40, 0},
        {"exactly the interval: at once", 40, 40, 0},
        {"just drawn: the whole interval", 0, 40, 40},
        {"part of the interval gone: the rest", 25, 40, 15},
        {"one millisecond left", 39, 40, 1},
        {"another interval", 10, 100, 90},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::repaintDelayMs(c.sinceLastMs, c.minIntervalMs), c.delayMs) << c.name;
    }
    // Nothing of the interval has gone, so the result is the default interval itself.
    EXPECT_EQ(app::repaintDelayMs(0), app::kMinRepaintIntervalMs) << "the default interval";
}

}  // namespace
