/*
 * Checks the scale factors ScreenAdapter derives from a view size and the helpers that apply them
 * to design lengths. The expected values imply a design size of 750 by 1334: width and height
 * scale independently and text takes the smaller factor. The parameterised tests run each view
 * through both the factors and the helpers; the plain tests cover the state before init and sizes
 * that are refused.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/ui/ScreenAdapter.h"

namespace {

using app::ScreenAdapter;

TEST(ScreenAdapter, EverythingIsOneToOneBeforeInit) {
    const ScreenAdapter adapter;
    EXPECT_DOUBLE_EQ(adapter.widthScale(), 1);
    EXPECT_DOUBLE_EQ(adapter.heightScale(), 1);
    EXPECT_DOUBLE_EQ(adapter.textScale(), 1);
    EXPECT_DOUBLE_EQ(adapter.w(30), 30);
    EXPECT_DOUBLE_EQ(adapter.h(30), 30);
    EXPECT_DOUBLE_EQ(adapter.sp(30), 30);
    EXPECT_DOUBLE_EQ(adapter.radius(30), 30);
}

// One measured view and the factors expected for it. For 375 by 2668 these are 375 / 750 = 0.5,
// 2668 / 1334 = 2, and 0.5 for text.
struct ViewCase {
    qreal width;
    qreal height;
    qreal widthScale;
    qreal heightScale;
    qreal textScale;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.width << 'x' << c.height;
}

class ScreenAdapterInitTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ScreenAdapterInitTest, ScalesFollowTheMeasuredView) {
    const ViewCase& view = GetParam();
    ScreenAdapter adapter;
    QSignalSpy spy(&adapter, &ScreenAdapter::scalesChanged);
    adapter.init(view.width, view.height);
    // All three factors change in one init call, yet it is announced with a single signal.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(adapter.widthScale(), view.widthScale);
    EXPECT_DOUBLE_EQ(adapter.heightScale(), view.heightScale);
    EXPECT_DOUBLE_EQ(adapter.textScale(), view.textScale);
}

TEST_P(ScreenAdapterInitTest, EachHelperUsesItsOwnScale) {
    const ViewCase& view = GetParam();
    ScreenAdapter adapter;
    adapter.init(view.width, view.height);
    EXPECT_DOUBLE_EQ(adapter.w(40), 40 * view.widthScale);
    EXPECT_DOUBLE_EQ(adapter.h(40), 40 * view.heightScale);
    EXPECT_DOUBLE_EQ(adapter.sp(40), 40 * view.textScale);
    // A radius follows the width scale, not the smaller one: at 1500 by 667 a length of 40 becomes
    // 80 as a radius but 20 as a text size.
    EXPECT_DOUBLE_EQ(adapter.radius(40), 40 * view.widthScale);
}

// Sizes chosen so that the three scales differ in turn: a test mixing them up fails on one.
INSTANTIATE_TEST_SUITE_P(Views, ScreenAdapterInitTest,
                         ::testing::Values(ViewCase{1500, 1334, 2, 1, 1},
                                           ViewCase{375, 2668, 0.5, 2, 0.5},
                                           ViewCase{1500, 667, 2, 0.5, 0.5}));

TEST(ScreenAdapter, ASizeWithoutAreaIsIgnored) {
    ScreenAdapter adapter;
    // Sets the scales to 2 first, so that a refused call can be told from one that falls back to
    // 1.
    adapter.init(1500, 2668);
    QSignalSpy spy(&adapter, &ScreenAdapter::scalesChanged);
    // The call is refused as a whole: 1334 is a valid height and would give scale 1, but the
    // height scale stays 2. The next call does the same with a valid width and a negative height.
    adapter.init(0, 1334);
    adapter.init(750, -1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_DOUBLE_EQ(adapter.widthScale(), 2);
    EXPECT_DOUBLE_EQ(adapter.heightScale(), 2);
    EXPECT_DOUBLE_EQ(adapter.textScale(), 2);
}

}  // namespace
