/*
 * Checks that a window rectangle given for 96 dpi is scaled to another dpi, origin and size alike.
 */
#include <gtest/gtest.h>

#include "runner/common/window_geometry.h"

namespace {

struct DpiCase {
    double dpi;
    runner::WindowRect expected;
};

class ScaleForDpi : public ::testing::TestWithParam<DpiCase> {};

TEST_P(ScaleForDpi, ScalesOriginAndSizeAndTruncates) {
    EXPECT_EQ(runner::scaleForDpi({10, 10, 1280, 720}, GetParam().dpi), GetParam().expected);
}

// The factor is dpi / 96. At 120 the origin 10 becomes 12.5 and is cut to 12; at 100 the width
// 1280 becomes 1333.3 and is cut to 1333.
INSTANTIATE_TEST_SUITE_P(Cases, ScaleForDpi,
                         ::testing::Values(DpiCase{96, {10, 10, 1280, 720}},
                                           DpiCase{120, {12, 12, 1600, 900}},
                                           DpiCase{144, {15, 15, 1920, 1080}},
                                           DpiCase{168, {17, 17, 2240, 1260}},
                                           DpiCase{100, {10, 10, 1333, 750}}));

}  // namespace
