/*
 * Checks that a new HomeTabController starts at tab 0, takes a switch to tab 3 with one change
 * signal and one refresh signal, and ignores -1, 4 and 99 without another change signal.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/pages/home/HomeTabController.h"

namespace {

TEST(HomeTabController, SwitchesWithinTheFourTabsOnly) {
    app::HomeTabController tabs;
    EXPECT_EQ(tabs.currentIndex(), 0);
    QSignalSpy changed(&tabs, &app::HomeTabController::currentIndexChanged);
    QSignalSpy refreshed(&tabs, &app::HomeTabController::refreshed);

    tabs.switchHomeTab(3);
    EXPECT_EQ(tabs.currentIndex(), 3);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(refreshed.size(), 1);

    for (const int outside : {-1, 4, 99}) {
        tabs.switchHomeTab(outside);
        EXPECT_EQ(tabs.currentIndex(), 3) << outside;
    }
    EXPECT_EQ(changed.size(), 1);
}

}  // namespace
