// Fitting the peer's screen into the local view.
#include <gtest/gtest.h>

#include "app/session/panel/VideoFit.h"

namespace {

// The local view's shape picks the side that decides the scale, and the other side follows from
// it: 400 by 800 gives 400 / 1920, so the height is 1080 * 400 / 1920 = 225.
TEST(VideoFit, LandscapeViewsTakeTheFullHeightOthersTheFullWidth) {
    struct Case {
        double localW, localH, remoteW, remoteH;
        double scale, width, height;
        bool byHeight;
    };
    const Case cases[] = {
        {1280, 740, 1280, 740, 1.0, 1280, 740, true},
        {1280, 740, 1920, 1080, 740.0 / 1080, 1920 * 740.0 / 1080, 740, true},
        {400, 800, 1920, 1080, 400.0 / 1920, 400, 225, false},
        {600, 600, 1920, 1080, 600.0 / 1920, 600, 337.5, false},  // square: by width
    };
    for (const Case& c : cases) {
        const app::FittedVideo fitted = app::fitVideo(c.localW, c.localH, c.remoteW, c.remoteH);
        EXPECT_NEAR(fitted.scale, c.scale, 1e-9);
        EXPECT_NEAR(fitted.width, c.width, 1e-9);
        EXPECT_NEAR(fitted.height, c.height, 1e-9);
        EXPECT_EQ(fitted.byHeight, c.byHeight);
    }
    // A written-out number, as the table's expectations use the formula themselves. The result may
    // exceed the view's width.
    EXPECT_NEAR(app::fitVideo(1280, 740, 1920, 1080).width, 1315.56, 0.01);
}

TEST(VideoFit, NoUsableSizeKeepsScaleOne) {
    // One missing side is enough to rule the size out.
    const app::FittedVideo fitted = app::fitVideo(1280, 740, 0, 1080);
    EXPECT_DOUBLE_EQ(fitted.scale, 1.0);
    EXPECT_EQ(app::fitVideo(0, 0, 1920, 1080).scale, 1.0);
}

}  // namespace
