// The host's reading of pointer commands, screen sizes and video settings.
#include <gtest/gtest.h>

#include <limits>

#include "app/session/host/HostInputRules.h"

namespace {

using app::Json;
using app::MouseArgs;

TEST(HostInputRules, PositionsAreRoundedHalvesAwayFromZero) {
    struct Case {
        double x, y;
        int rx, ry;
    };
    // The negative halves tell this rounding apart from adding 0.5 and flooring: -0.5 must give -1
    // and -1.5 must give -2, where flooring would give 0 and -1.
    for (const Case& c : {Case{142.857, 80.5, 143, 81}, Case{-0.5, 2.5, -1, 3},
                          Case{0.49, -1.5, 0, -2}, Case{200.0, 80.0, 200, 80}}) {
        // No screen is passed, so nothing is clamped and the negative results can be seen.
        const auto args = app::mouseInputArgs(Json{{"mask", 8}, {"x", c.x}, {"y", c.y}}, {});
        ASSERT_TRUE(args) << c.x;
        EXPECT_EQ(*args, (MouseArgs{8, c.rx, c.ry})) << c.x << "," << c.y;
    }
}

TEST(HostInputRules, PositionsAreClampedIntoTheScreenButWheelAmountsAreNot) {
    const QSize screen(1920, 1080);
    // The last valid pixel is one less than the size: on 1920x1080, x -40 becomes 0 and y 5000
    // becomes 1079.
    EXPECT_EQ(*app::mouseInputArgs(Json{{"mask", 8}, {"x", -40}, {"y", 5000}}, screen),
              (MouseArgs{8, 0, 1079}));
    // 1e12 does not fit an int, so the limit has to be applied before the value is narrowed;
    // converting first would be undefined behaviour.
    EXPECT_EQ(*app::mouseInputArgs(Json{{"mask", 9}, {"x", 1e12}, {"y", 3}}, screen),
              (MouseArgs{9, 1919, 3}));
    // With mask 301, x and y are a scroll amount, not a place. Clamping would turn -2400 into 0
    // and lose the scroll.
    EXPECT_EQ(*app::mouseInputArgs(Json{{"mask", 301}, {"x", 0}, {"y", -2400}}, screen),
              (MouseArgs{301, 0, -2400}));
    // Without a known screen, huge values stay inside the integer range.
    EXPECT_EQ(app::mouseInputArgs(Json{{"mask", 8}, {"x", 1e30}, {"y", 0}}, {})->x,
              std::numeric_limits<int>::max());
}

TEST(HostInputRules, CommandsThatAreNotNumbersAreDropped) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each entry breaks one condition: a coordinate that is infinite, not a number, text or
    // absent, a mask that is fractional or absent, and data that is not an object. All must give
    // an empty result, not a default such as 0.
    for (const Json& data :
         {Json{{"mask", 8}, {"x", inf}, {"y", 1}}, Json{{"mask", 8}, {"x", 1}, {"y", nan}},
          Json{{"mask", 8}, {"x", "1"}, {"y", 1}}, Json{{"mask", 8}, {"x", 1}},
          Json{{"mask", 8.5}, {"x", 1}, {"y", 1}}, Json{{"x", 1}, {"y", 1}}, Json::array(),
          Json("8,1,1")}) {
        EXPECT_FALSE(app::mouseInputArgs(data, QSize(100, 100))) << data.dump();
    }
}

TEST(HostInputRules, ScreenSizeTextOfTheLibrary) {
    EXPECT_EQ(app::parseScreenSize("2560x1440"), QSizeF(2560, 1440));
    EXPECT_EQ(app::parseScreenSize("1366.5x768"), QSizeF(1366.5, 768));
    // The separator is a lower-case x with exactly two numbers around it, both above zero, so
    // "1920X1080", "1920x1080x1" and "0x1080" all fail.
    for (const char* bad :
         {"", "1920", "1920x", "x1080", "1920X1080", "0x1080", "1920x1080x1", "axb", "-5x10"}) {
        EXPECT_FALSE(app::parseScreenSize(QString::fromUtf8(bad))) << bad;
    }
}

TEST(HostInputRules, RemoteScreenSizeMustBeFiniteAndSensible) {
    EXPECT_EQ(app::remoteScreenSizeFrom(Json{{"width", 1920.0}, {"height", 1080.0}}),
              QSizeF(1920, 1080));
    // Both ends of the range are accepted, 1 and 16384. The bad list below steps just past them
    // with 0 and 16385.
    EXPECT_EQ(app::remoteScreenSizeFrom(Json{{"width", 16384}, {"height", 1}}), QSizeF(16384, 1));
    for (const Json& data :
         {Json{{"width", 0}, {"height", 1080}}, Json{{"width", 16385}, {"height", 1080}},
          Json{{"width", 1920}, {"height", -1}}, Json{{"width", "1920"}, {"height", 1080}},
          Json{{"width", 1920}}, Json::array()}) {
        EXPECT_FALSE(app::remoteScreenSizeFrom(data)) << data.dump();
    }
}

TEST(HostInputRules, VideoSizesAndFrameRatesWithinBounds) {
    EXPECT_EQ(app::parseVideoSize("1280x720"), QSize(1280, 720));
    // The limits are inclusive: 16 to 7680 wide and 16 to 4320 high. The first four bad sizes each
    // miss one limit by one; "1e3x720" shows that exponent notation is refused although 1000 would
    // be in range.
    EXPECT_EQ(app::parseVideoSize("16x16"), QSize(16, 16));
    EXPECT_EQ(app::parseVideoSize("7680x4320"), QSize(7680, 4320));
    for (const char* bad : {"15x720", "1280x15", "7681x720", "1280x4321", "1280*720", "1280x", "",
                            "-1280x720", "1e3x720"}) {
        EXPECT_FALSE(app::parseVideoSize(QString::fromUtf8(bad))) << bad;
    }
    // Only whole rates from 1 to 60 pass; 0 and 61 are the nearest failures.
    EXPECT_EQ(app::parseVideoFps("1"), 1);
    EXPECT_EQ(app::parseVideoFps("60"), 60);
    for (const char* bad : {"0", "61", "30.5", "", "fast", "-5"}) {
        EXPECT_FALSE(app::parseVideoFps(QString::fromUtf8(bad))) << bad;
    }
}

}  // namespace
