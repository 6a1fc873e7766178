// Reading the host's button events as clicks: one double click, and what is not one.
#include <gtest/gtest.h>

#include "bench/input/click_reading.h"

namespace {

using bench::ButtonEvent;

ButtonEvent press(unsigned int button, unsigned long at) {
    return {true, button, at};
}
ButtonEvent release(unsigned int button, unsigned long at) {
    return {false, button, at};
}

TEST(ClickReadingTest, TwoQuickPrimaryClicksAreOneDoubleClickAndNothingElseIs) {
    const auto reading =
        bench::readClicks({press(1, 1000), release(1, 1001), press(1, 1120), release(1, 1121)});
    EXPECT_TRUE(reading.isOneDoubleClick(400));
    EXPECT_EQ(reading.secondPressAfterMs, 120u);
    EXPECT_FALSE(reading.isOneDoubleClick(100)) << "too slow for this interval";

    // The double click of the protocol taken literally: four clicks.
    std::vector<ButtonEvent> four;
    for (unsigned long at : {1000, 1120, 1130, 1131}) {
        four.push_back(press(1, at));
        four.push_back(release(1, at));
    }
    EXPECT_FALSE(bench::readClicks(four).isOneDoubleClick(400));
    EXPECT_EQ(bench::readClicks(four).primaryPresses, 4);
    // A right click on top, or a click that was never released.
    EXPECT_FALSE(bench::readClicks({press(1, 0), release(1, 1), press(3, 50), release(3, 51),
                                    press(1, 100), release(1, 101)})
                     .isOneDoubleClick(400));
    EXPECT_FALSE(
        bench::readClicks({press(1, 0), release(1, 1), press(1, 100)}).isOneDoubleClick(400));
}

}  // namespace
